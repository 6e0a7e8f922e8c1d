#pragma once

#include "RtfFormattedText.h"

#include <QStringView>

#include <map>
#include <vector>

// Character formatting as RTF states it, before the tables resolve it.
struct RtfCharFormat
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int halfPoints = 0;
    int colour = 0; // index into the colour table; 0 is the automatic colour
    int font = -1;  // -1: the document's default font

    bool operator==(const RtfCharFormat &) const = default;
};

// The font and colour tables of a document, its code page and its default font.
class RtfTables
{
public:
    enum class Component { Red, Green, Blue };

    void setDocumentCodePage(int codePage);
    void setDefaultFont(int font);

    // Starts the definition of a font, forgetting an earlier one of the same number.
    void defineFont(int font);
    void setFontCodePage(int font, int codePage);
    // Text of a font's definition: its name up to the ";".
    void addToFontDefinition(int font, QStringView text);

    void startColourTable();
    void setColourComponent(Component component, int value);
    // Text of the colour table: every ";" ends an entry.
    void addToColourTable(QStringView text);

    // The code page of a font's bytes: the font's own, or the document's.
    int codePageOf(int font) const;
    RtfTextStyle styleOf(const RtfCharFormat &format) const;
    // Grows with every change, so that a cached style knows when to be resolved again.
    int version() const { return m_version; }

private:
    struct Font
    {
        QString name;
        bool nameComplete = false;
        int codePage = 0; // 0: the document's code page
    };

    struct Colour
    {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool given = false; // an entry without components is the automatic colour
    };

    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    std::vector<Colour> m_colours;
    Colour m_colourBeingDefined;
    int m_version = 0;
};
