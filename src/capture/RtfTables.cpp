/*
 * Collects the font and colour tables of a document piece by piece and resolves character
 * formatting against them. Lookups see the tables as they stand at the moment of the call, so a
 * font or colour defined afterwards changes the answer. Changes that can alter a resolved style
 * raise the version number, which tells a caller when a style it has kept is out of date.
 */
#include "RtfTables.h"

#include "RtfCodePages.h"

namespace {

constexpr int MaxFontNameLength = 64;

// Font names end up in style sheets; characters that could break out of one are left out.
bool isFontNameCharacter(QChar c)
{
    return c.unicode() >= 0x20 && !QStringView(u"'\"<>&;\\").contains(c);
}

} // namespace

void RtfTables::setDocumentCodePage(int codePage)
{
    if (codePage > 0)
        m_documentCodePage = codePage;
}

void RtfTables::setDefaultFont(int font)
{
    m_defaultFont = font;
    ++m_version;
}

void RtfTables::defineFont(int font)
{
    m_fonts[font] = Font{};
    ++m_version;
}

void RtfTables::setFontCodePage(int font, int codePage)
{
    // Negative values become 0 and so fall back to the document's code page. The version stays as
    // it is, because styleOf uses no code page.
    m_fonts[font].codePage = qMax(0, codePage);
}

void RtfTables::addToFontDefinition(int font, QStringView text)
{
    Font &definition = m_fonts[font];
    // A name may arrive in several pieces: nameComplete outlasts the call, so text after the ";"
    // is dropped even when it comes in a later piece.
    for (const QChar c : text) {
        if (c == u';')
            definition.nameComplete = true;
        else if (!definition.nameComplete && definition.name.size() < MaxFontNameLength && isFontNameCharacter(c))
            definition.name += c;
    }
    ++m_version;
}

void RtfTables::startColourTable()
{
    m_colours.clear();
    m_colourBeingDefined = {};
    ++m_version;
}

void RtfTables::setColourComponent(Component component, int value)
{
    const int clamped = qBound(0, value, 255);
    switch (component) {
    case Component::Red:
        m_colourBeingDefined.red = clamped;
        break;
    case Component::Green:
        m_colourBeingDefined.green = clamped;
        break;
    case Component::Blue:
        m_colourBeingDefined.blue = clamped;
        break;
    }
    // The version can wait: styleOf does not see this colour until a ";" stores it.
    m_colourBeingDefined.given = true;
}

void RtfTables::addToColourTable(QStringView text)
{
    for (const QChar c : text) {
        if (c != u';')
            continue;
        // Entries without components are stored too, because formats refer to colours by position.
        // A ";" followed by red 255 and another ";" puts the red at index 1.
        m_colours.push_back(m_colourBeingDefined);
        m_colourBeingDefined = {};
        ++m_version;
    }
}

int RtfTables::codePageOf(int font) const
{
    const auto found = m_fonts.find(font >= 0 ? font : m_defaultFont);
    return found != m_fonts.end() && found->second.codePage > 0 ? found->second.codePage : m_documentCodePage;
}

RtfTextStyle RtfTables::styleOf(const RtfCharFormat &format) const
{
    RtfTextStyle style;
    style.bold = format.bold;
    style.italic = format.italic;
    style.underline = format.underline;
    style.strike = format.strike;
    style.halfPoints = format.halfPoints;
    // Index 0, an index outside the table and an entry without components all leave the style's
    // colour at its default.
    if (format.colour > 0 && format.colour < int(m_colours.size()) && m_colours[format.colour].given) {
        const Colour &colour = m_colours[format.colour];
        style.colour = qRgb(colour.red, colour.green, colour.blue);
    }
    const auto font = m_fonts.find(format.font >= 0 ? format.font : m_defaultFont);
    if (font != m_fonts.end())
        style.fontFamily = font->second.name.trimmed();
    return style;
}
