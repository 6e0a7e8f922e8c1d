/*
 * Turns RTF into plain text and HTML by walking its tokens once. run fetches the tokens, handle
 * sends them by kind to the group, control word, byte and text handlers, and emitText passes the
 * resulting text to m_output or to the font and colour tables, depending on the destination of the
 * current group. Formatting lives in a stack of GroupState: an opening brace copies the top entry
 * and a closing brace drops the copy, which restores what held before. Escaped bytes collect in
 * m_bytes and are decoded together, so flushBytes has to run before a token changes the group
 * state.
 */
#include "RtfReader.h"

#include "RtfCodePages.h"
#include "RtfFormattedText.h"
#include "RtfKeywords.h"
#include "RtfTables.h"
#include "RtfTokenizer.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Upper bound for \fs in half-points, which is 1638pt.
constexpr int MaxHalfPoints = 3276;
constexpr int MaxUnicodeSkip = 1000;

enum class Destination { Text, NoText, FontTable, ColourTable };

// What a brace saves and restores. A new group starts with its parent's values, destination
// included, so groups nested in a font table still count as part of it.
struct GroupState
{
    Destination destination = Destination::Text;
    RtfCharFormat format;
    RtfAlignment alignment = RtfAlignment::Left;
    int unicodeSkip = 1;
};

bool isControl(QChar c)
{
    return c.unicode() < 0x20 && c != u'\t';
}

// Literal control characters other than TAB are not text.
QString withoutControls(QStringView text)
{
    if (std::none_of(text.begin(), text.end(), isControl))
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            result += c;
    }
    return result;
}

// Reads one document: a state machine over the tokens with a stack of group states.
class RtfParser
{
public:
    // m_groups starts with one entry so that state() has something to return before the first
    // brace and after the last one.
    RtfParser(QStringView rtf, bool bytesAsCodePage) : m_tokenizer(rtf, bytesAsCodePage), m_groups(1) {}

    RtfDocument run();

private:
    void handle(const RtfToken &token);
    void openGroup();
    void closeGroup();
    void skipCurrentGroup();
    void handleSkipped(const RtfToken &token);
    bool consumedAsFallback();
    void handleControlWord(const RtfToken &token);
    bool handleDestinationWord(RtfAction action, const RtfToken &token);
    bool handleTableWord(RtfAction action, const RtfToken &token);
    void handleFormatWord(RtfAction action, const RtfToken &token);
    void handleControlSymbol(char16_t symbol);
    void handleByte(char16_t byte);
    void handleText(QStringView text);
    void flushBytes();
    void emitText(QStringView text);
    void emitParagraph();
    void emitLineBreak();
    int currentCodePage() const;
    const RtfTextStyle &currentStyle();

    GroupState &state() { return m_groups.back(); }
    const GroupState &state() const { return m_groups.back(); }

    RtfTokenizer m_tokenizer;
    std::vector<GroupState> m_groups; // the first entry is the state outside any group
    // Outside a skipped destination m_depth equals m_groups.size() - 1 + m_overflow; inside one,
    // m_skipDepth is added to that sum.
    int m_depth = 0;                  // open braces, counted whatever happened to them
    int m_overflow = 0;               // open groups past the depth limit, without own state
    int m_skipDepth = 0;              // open groups of a skipped destination
    bool m_finished = false;
    int m_fallbackToSkip = 0; // characters still to skip after \uN

    QByteArray m_bytes; // bytes waiting to be decoded together
    bool m_expectTrailByte = false;
    RtfByteDecoder m_decoder;

    RtfTables m_tables;
    int m_fontBeingDefined = -1;

    // The style of the last text, kept while neither the format nor the tables change.
    std::optional<std::pair<RtfCharFormat, int>> m_styled; // format and tables version
    RtfTextStyle m_style;

    RtfFormattedText m_output;
};

RtfDocument RtfParser::run()
{
    while (!m_finished) {
        const RtfToken token = m_tokenizer.next();
        if (token.kind == RtfToken::Kind::End)
            break;
        handle(token);
    }
    // Bytes at the very end of the input have no later token to flush them.
    flushBytes();
    m_output.finish(state().alignment);
    return {m_output.plainText(), m_output.html()};
}

void RtfParser::handle(const RtfToken &token)
{
    if (m_skipDepth > 0) {
        handleSkipped(token);
        return;
    }
    using Kind = RtfToken::Kind;
    // Bytes and text are handled before the flush below, because the next byte or the first
    // literal character may complete a two-byte character that is still waiting.
    if (token.kind == Kind::Byte) {
        handleByte(token.value);
        return;
    }
    if (token.kind == Kind::Text) {
        handleText(token.text);
        return;
    }
    // The waiting bytes belong to the font and destination in force before this token, so they are
    // decoded before it can change either.
    flushBytes();
    switch (token.kind) {
    case Kind::GroupStart:
        openGroup();
        break;
    case Kind::GroupEnd:
        closeGroup();
        break;
    case Kind::ControlWord:
        handleControlWord(token);
        break;
    case Kind::ControlSymbol:
        handleControlSymbol(token.value);
        break;
    default:
        break;
    }
}

void RtfParser::openGroup()
{
    m_fallbackToSkip = 0;
    ++m_depth;
    // The size includes the entry outside any group, so MaxGroupDepth groups get a state of their
    // own. Deeper ones are just counted and share the deepest stored state, which keeps the stack
    // from growing with the input.
    if (int(m_groups.size()) > RtfReader::MaxGroupDepth)
        ++m_overflow;
    else
        m_groups.push_back(state());
}

void RtfParser::closeGroup()
{
    m_fallbackToSkip = 0;
    if (m_depth == 0)
        return; // a brace that closes nothing
    --m_depth;
    // Groups past the limit are the innermost, so they close first. The check of m_depth above
    // keeps pop_back from taking the first entry.
    if (m_overflow > 0)
        --m_overflow;
    else
        m_groups.pop_back();
    // The document ends with the group it began with; what follows is not read.
    m_finished = m_depth == 0;
}

void RtfParser::skipCurrentGroup()
{
    if (m_depth == 0)
        return;
    // The group's state is dropped now, not at its closing brace, so handleSkipped just counts
    // braces and the parent's state is already in place when m_skipDepth is back at 0. m_depth
    // stays as it is, because the brace is still open.
    if (m_overflow > 0)
        --m_overflow;
    else
        m_groups.pop_back();
    m_skipDepth = 1;
}

void RtfParser::handleSkipped(const RtfToken &token)
{
    switch (token.kind) {
    case RtfToken::Kind::GroupStart:
        ++m_depth;
        ++m_skipDepth;
        break;
    case RtfToken::Kind::GroupEnd:
        --m_depth;
        --m_skipDepth;
        // Needed here as well as in closeGroup, because the skipped group may be the outermost
        // one.
        m_finished = m_depth == 0;
        break;
    case RtfToken::Kind::ControlWord:
        // Binary data may hold braces; it must not be read as RTF even here.
        if (findRtfKeyword(token.text).action == RtfAction::Binary && token.hasParameter)
            m_tokenizer.skip(token.parameter);
        break;
    default:
        break;
    }
}

// After \uN the next characters, as many as \uc says, are the fallback for readers without
// Unicode; a control word, a symbol, a byte or a literal character counts as one.
bool RtfParser::consumedAsFallback()
{
    if (m_fallbackToSkip == 0)
        return false;
    --m_fallbackToSkip;
    return true;
}

void RtfParser::handleControlWord(const RtfToken &token)
{
    const RtfKeyword keyword = findRtfKeyword(token.text);
    // The word is looked up before it is counted as fallback, because \bin needs its data skipped
    // even when the word itself is dropped.
    if (consumedAsFallback()) {
        if (keyword.action == RtfAction::Binary && token.hasParameter)
            m_tokenizer.skip(token.parameter);
        return;
    }
    // Table words come before format words because \f has two meanings: in the font table it
    // starts a definition, elsewhere it selects a font.
    if (handleDestinationWord(keyword.action, token) || handleTableWord(keyword.action, token))
        return;

    switch (keyword.action) {
    case RtfAction::Character:
        emitText(QStringView(&keyword.character, 1));
        break;
    case RtfAction::Paragraph:
        emitParagraph();
        break;
    case RtfAction::LineBreak:
        emitLineBreak();
        break;
    case RtfAction::Unicode:
        if (token.hasParameter) {
            // Values above 32767 are written as negative numbers.
            if (token.parameter >= -0x8000 && token.parameter <= 0xFFFF && token.parameter != 0) {
                const char16_t character = char16_t(token.parameter & 0xFFFF);
                emitText(QStringView(&character, 1));
            }
            m_fallbackToSkip = state().unicodeSkip;
        }
        break;
    case RtfAction::UnicodeSkip:
        if (token.hasParameter)
            state().unicodeSkip = qBound(0, token.parameter, MaxUnicodeSkip);
        break;
    case RtfAction::Binary:
        if (token.hasParameter)
            m_tokenizer.skip(token.parameter);
        break;
    default:
        handleFormatWord(keyword.action, token);
        break;
    }
}

bool RtfParser::handleDestinationWord(RtfAction action, const RtfToken &token)
{
    switch (action) {
    case RtfAction::SkipGroup:
        skipCurrentGroup();
        return true;
    case RtfAction::FontTable:
        if (m_depth > 0)
            state().destination = Destination::FontTable;
        return true;
    case RtfAction::ColourTable:
        if (m_depth > 0) {
            state().destination = Destination::ColourTable;
            m_tables.startColourTable();
        }
        return true;
    case RtfAction::NoText:
        // Unlike a skipped group, this one is still read, so that a result group inside it can
        // switch the destination back to Text.
        if (m_depth > 0)
            state().destination = Destination::NoText;
        return true;
    case RtfAction::ShowText:
        if (m_depth > 0)
            state().destination = Destination::Text;
        return true;
    case RtfAction::AnsiCodePage:
        if (token.hasParameter)
            m_tables.setDocumentCodePage(token.parameter);
        return true;
    case RtfAction::CharacterSetAnsi:
        m_tables.setDocumentCodePage(RtfCodePages::Western);
        return true;
    case RtfAction::CharacterSetMac:
        m_tables.setDocumentCodePage(10000);
        return true;
    case RtfAction::CharacterSetPc:
        m_tables.setDocumentCodePage(437);
        return true;
    case RtfAction::CharacterSetPca:
        m_tables.setDocumentCodePage(850);
        return true;
    case RtfAction::DefaultFont:
        if (token.hasParameter)
            m_tables.setDefaultFont(token.parameter);
        return true;
    default:
        return false;
    }
}

bool RtfParser::handleTableWord(RtfAction action, const RtfToken &token)
{
    const int value = token.hasParameter ? token.parameter : 0;
    if (state().destination == Destination::FontTable) {
        switch (action) {
        case RtfAction::Font:
            // Kept between tokens, because the charset, code page and name of the font arrive in
            // later ones.
            m_fontBeingDefined = value;
            m_tables.defineFont(value);
            return true;
        case RtfAction::FontCharset:
            m_tables.setFontCodePage(m_fontBeingDefined, RtfCodePages::ofCharset(value));
            return true;
        case RtfAction::FontCodePage:
            m_tables.setFontCodePage(m_fontBeingDefined, value);
            return true;
        default:
            return false;
        }
    }
    if (state().destination == Destination::ColourTable) {
        switch (action) {
        case RtfAction::Red:
            m_tables.setColourComponent(RtfTables::Component::Red, value);
            return true;
        case RtfAction::Green:
            m_tables.setColourComponent(RtfTables::Component::Green, value);
            return true;
        case RtfAction::Blue:
            m_tables.setColourComponent(RtfTables::Component::Blue, value);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void RtfParser::handleFormatWord(RtfAction action, const RtfToken &token)
{
    const bool on = !token.hasParameter || token.parameter != 0;
    RtfCharFormat &format = state().format;
    switch (action) {
    case RtfAction::Plain:
        format = RtfCharFormat{};
        break;
    case RtfAction::Bold:
        format.bold = on;
        break;
    case RtfAction::Italic:
        format.italic = on;
        break;
    case RtfAction::Underline:
        format.underline = on;
        break;
    case RtfAction::UnderlineNone:
        format.underline = false;
        break;
    case RtfAction::Strike:
        format.strike = on;
        break;
    case RtfAction::Hidden:
        format.hidden = on;
        break;
    case RtfAction::FontSize:
        // \fs without a number means 24 half-points, 12pt; 0 leaves the size to the viewer.
        format.halfPoints = token.hasParameter ? qBound(0, token.parameter, MaxHalfPoints) : 24;
        break;
    case RtfAction::Colour:
        format.colour = token.hasParameter ? qMax(0, token.parameter) : 0;
        break;
    case RtfAction::Font:
        format.font = token.hasParameter ? token.parameter : -1;
        break;
    // Alignment is the one paragraph property kept, so \pard has just that to reset. It is read
    // when the paragraph ends, so a word placed after the text still applies to the whole
    // paragraph.
    case RtfAction::ParagraphDefaults:
    case RtfAction::AlignLeft:
        state().alignment = RtfAlignment::Left;
        break;
    case RtfAction::AlignCenter:
        state().alignment = RtfAlignment::Center;
        break;
    case RtfAction::AlignRight:
        state().alignment = RtfAlignment::Right;
        break;
    case RtfAction::AlignJustify:
        state().alignment = RtfAlignment::Justify;
        break;
    default:
        break;
    }
}

void RtfParser::handleControlSymbol(char16_t symbol)
{
    if (consumedAsFallback())
        return;
    switch (symbol) {
    case u'*':
        // An ignorable destination: a reader that does not know it skips it.
        skipCurrentGroup();
        break;
    case u'~':
        emitText(u"\u00A0");
        break;
    case u'_':
        emitText(u"\u2011");
        break;
    case u'{':
    case u'}':
    case u'\\':
        emitText(QStringView(&symbol, 1));
        break;
    case u'\n':
        emitParagraph();
        break;
    default:
        break; // optional hyphen, index and formula marks, malformed \'
    }
}

void RtfParser::handleByte(char16_t byte)
{
    if (consumedAsFallback())
        return;
    const auto value = static_cast<unsigned char>(byte);
    m_bytes += char(value);
    // The byte after a lead byte ends the pair whatever its value: in code page 932, \'83\'83 is
    // one character although the second 83 also lies in the lead range.
    if (m_expectTrailByte)
        m_expectTrailByte = false;
    else
        m_expectTrailByte = RtfCodePages::isLeadByte(currentCodePage(), value);
}

void RtfParser::handleText(QStringView text)
{
    // With one character due, ?abc leaves abc; if the text is shorter than the count, the rest
    // stays due for the next token.
    const qsizetype skipped = qMin<qsizetype>(m_fallbackToSkip, text.size());
    m_fallbackToSkip -= int(skipped);
    text = text.sliced(skipped);
    // Writers may leave the second byte of a double-byte character as a literal character.
    if (m_expectTrailByte && !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() < 0x80) {
        // For example, \'83 followed by a literal A in code page 932 gives the bytes 83 41, which
        // are one character.
        m_bytes += char(text[0].unicode());
        m_expectTrailByte = false;
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return;
    flushBytes();
    emitText(text);
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString text = m_decoder.decode(currentCodePage(), m_bytes);
    m_bytes.clear();
    // A lead byte whose second half never came must not claim the next byte.
    m_expectTrailByte = false;
    emitText(text);
}

void RtfParser::emitText(QStringView text)
{
    switch (state().destination) {
    case Destination::Text:
        // Hiding applies to document text alone; font names and colour entries are read
        // regardless.
        if (!state().format.hidden)
            m_output.appendText(withoutControls(text), currentStyle());
        break;
    case Destination::FontTable:
        m_tables.addToFontDefinition(m_fontBeingDefined, text);
        break;
    case Destination::ColourTable:
        m_tables.addToColourTable(text);
        break;
    case Destination::NoText:
        break;
    }
}

void RtfParser::emitParagraph()
{
    if (state().destination == Destination::Text)
        m_output.endParagraph(state().alignment);
}

void RtfParser::emitLineBreak()
{
    if (state().destination == Destination::Text)
        m_output.appendLineBreak();
}

int RtfParser::currentCodePage() const
{
    // In the font table the bytes spell the name of the font being defined, so that font's code
    // page decodes them, not the selected font's.
    return m_tables.codePageOf(state().destination == Destination::FontTable ? m_fontBeingDefined
                                                                             : state().format.font);
}

const RtfTextStyle &RtfParser::currentStyle()
{
    // The tables version is part of the key because a later table entry can give the same format
    // another look. The comparison also fails while m_styled is empty, so the first call resolves
    // a style.
    const std::pair<RtfCharFormat, int> key{state().format, m_tables.version()};
    if (m_styled != key) {
        m_style = m_tables.styleOf(state().format);
        m_styled = key;
    }
    return m_style;
}

} // namespace

RtfDocument RtfReader::read(const QByteArray &rtf)
{
    // Latin-1 maps each byte to the character of the same value, so nothing is lost before the
    // code page is known. The string is a local because the parser gets a view of it, which has to
    // stay valid until run() returns.
    const QString asLatin1 = QString::fromLatin1(rtf);
    return RtfParser(asLatin1, true).run();
}

RtfDocument RtfReader::read(QStringView rtf)
{
    return RtfParser(rtf, false).run();
}
