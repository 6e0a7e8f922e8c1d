#pragma once

#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

// How a run of text looks, resolved against the document's font and colour tables.
struct RtfTextStyle
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 0; // 0: the viewer's default size
    std::optional<QRgb> colour;
    QString fontFamily;

    bool operator==(const RtfTextStyle &) const = default;
};

enum class RtfAlignment { Left, Center, Right, Justify };

// Collects the text of a document as plain text and as HTML. Paragraphs end with a line
// break in the plain text and become <p> elements; runs of one style become one <span>.
class RtfFormattedText
{
public:
    void appendText(QStringView text, const RtfTextStyle &style);
    void appendLineBreak();
    void endParagraph(RtfAlignment alignment);

    // Ends the document: a last paragraph without an end of its own is closed without
    // adding a line break to the plain text.
    void finish(RtfAlignment lastAlignment);

    QString plainText() const { return m_plain; }
    QString html() const;

private:
    void closeSpan();
    void closeParagraph(RtfAlignment alignment);

    QString m_plain;
    QString m_body;
    QString m_paragraph;
    std::optional<RtfTextStyle> m_runStyle; // the style of the run being written
    bool m_spanOpen = false;
    bool m_paragraphOpen = false;
};
