/*
 * Maps an RTF control word to the action the reader takes and, for words that stand for one
 * character, to that character. The words are written in Entries grouped by purpose; on the first
 * lookup sortedEntries makes a sorted copy, and findRtfKeyword runs a binary search over it.
 * compareWord has to order words exactly as the sort does, or the search would miss words that are
 * in the table. Matching is exact and case-sensitive, and the number after a control word plays no
 * part here.
 */
#include "RtfKeywords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// A table row. The word views a string literal, so copying rows into the sorted table copies no
// text and leaves nothing to free.
struct Entry
{
    std::string_view word;
    RtfAction action;
    // Left at 0 in rows whose action is not Character.
    char16_t character = 0;
};

using A = RtfAction;

// A new row can go anywhere, since the lookup sorts a copy, but a word should stand here once:
// with two rows for it, which one is found would depend on how the sort left them.
constexpr Entry Entries[] = {
    // destinations that hold no text of the document
    {"annotation", A::SkipGroup},
    {"atnauthor", A::SkipGroup},
    {"atnid", A::SkipGroup},
    {"author", A::SkipGroup},
    {"bkmkend", A::SkipGroup},
    {"bkmkstart", A::SkipGroup},
    {"colorschememapping", A::SkipGroup},
    {"comment", A::SkipGroup},
    {"datafield", A::SkipGroup},
    {"datastore", A::SkipGroup},
    {"docvar", A::SkipGroup},
    {"fldinst", A::SkipGroup},
    {"filetbl", A::SkipGroup},
    {"footer", A::SkipGroup},
    {"footerf", A::SkipGroup},
    {"footerl", A::SkipGroup},
    {"footerr", A::SkipGroup},
    {"footnote", A::SkipGroup},
    {"ftncn", A::SkipGroup},
    {"ftnsep", A::SkipGroup},
    {"ftnsepc", A::SkipGroup},
    {"aftncn", A::SkipGroup},
    {"aftnsep", A::SkipGroup},
    {"aftnsepc", A::SkipGroup},
    {"generator", A::SkipGroup},
    {"header", A::SkipGroup},
    {"headerf", A::SkipGroup},
    {"headerl", A::SkipGroup},
    {"headerr", A::SkipGroup},
    {"info", A::SkipGroup},
    {"keywords", A::SkipGroup},
    {"latentstyles", A::SkipGroup},
    {"listoverridetable", A::SkipGroup},
    {"listtable", A::SkipGroup},
    {"nonshppict", A::SkipGroup},
    {"objclass", A::SkipGroup},
    {"objdata", A::SkipGroup},
    {"objname", A::SkipGroup},
    {"operator", A::SkipGroup},
    {"pgdsctbl", A::SkipGroup},
    {"pict", A::SkipGroup},
    {"pn", A::SkipGroup},
    {"private", A::SkipGroup},
    {"revtbl", A::SkipGroup},
    {"rsidtbl", A::SkipGroup},
    {"rxe", A::SkipGroup},
    {"shpinst", A::SkipGroup},
    {"stylesheet", A::SkipGroup},
    {"subject", A::SkipGroup},
    {"tc", A::SkipGroup},
    {"template", A::SkipGroup},
    {"themedata", A::SkipGroup},
    {"title", A::SkipGroup},
    {"txe", A::SkipGroup},
    {"userprops", A::SkipGroup},
    {"xe", A::SkipGroup},
    {"xmlnstbl", A::SkipGroup},
    {"fonttbl", A::FontTable},
    {"colortbl", A::ColourTable},
    {"object", A::NoText},
    {"shp", A::NoText},
    {"result", A::ShowText},
    {"shprslt", A::ShowText},
    {"fldrslt", A::ShowText},
    // document
    {"ansicpg", A::AnsiCodePage},
    {"ansi", A::CharacterSetAnsi},
    {"mac", A::CharacterSetMac},
    {"pc", A::CharacterSetPc},
    {"pca", A::CharacterSetPca},
    {"deff", A::DefaultFont},
    {"fcharset", A::FontCharset},
    {"cpg", A::FontCodePage},
    {"red", A::Red},
    {"green", A::Green},
    {"blue", A::Blue},
    // characters
    {"par", A::Paragraph},
    {"sect", A::Paragraph},
    {"page", A::Paragraph},
    {"row", A::Paragraph},
    {"nestrow", A::Paragraph},
    {"line", A::LineBreak},
    {"tab", A::Character, u'\t'},
    {"cell", A::Character, u'\t'},
    {"nestcell", A::Character, u'\t'},
    {"emdash", A::Character, u'\u2014'},
    {"endash", A::Character, u'\u2013'},
    {"emspace", A::Character, u'\u2003'},
    {"enspace", A::Character, u'\u2002'},
    {"qmspace", A::Character, u'\u2005'},
    {"bullet", A::Character, u'\u2022'},
    {"lquote", A::Character, u'\u2018'},
    {"rquote", A::Character, u'\u2019'},
    {"ldblquote", A::Character, u'\u201C'},
    {"rdblquote", A::Character, u'\u201D'},
    {"zwj", A::Character, u'\u200D'},
    {"zwnj", A::Character, u'\u200C'},
    {"ltrmark", A::Character, u'\u200E'},
    {"rtlmark", A::Character, u'\u200F'},
    {"u", A::Unicode},
    {"uc", A::UnicodeSkip},
    {"bin", A::Binary},
    // character formatting
    {"plain", A::Plain},
    {"b", A::Bold},
    {"i", A::Italic},
    {"strike", A::Strike},
    {"striked", A::Strike},
    {"v", A::Hidden},
    {"fs", A::FontSize},
    {"cf", A::Colour},
    {"f", A::Font},
    {"ul", A::Underline},
    {"uld", A::Underline},
    {"uldash", A::Underline},
    {"uldashd", A::Underline},
    {"uldashdd", A::Underline},
    {"uldb", A::Underline},
    {"ulhwave", A::Underline},
    {"ulldash", A::Underline},
    {"ulth", A::Underline},
    {"ulthd", A::Underline},
    {"ulthdash", A::Underline},
    {"ulthdashd", A::Underline},
    {"ulthdashdd", A::Underline},
    {"ulthldash", A::Underline},
    {"ululdbwave", A::Underline},
    {"ulw", A::Underline},
    {"ulwave", A::Underline},
    {"ulnone", A::UnderlineNone},
    // paragraph formatting
    {"pard", A::ParagraphDefaults},
    {"ql", A::AlignLeft},
    {"qc", A::AlignCenter},
    {"qr", A::AlignRight},
    {"qj", A::AlignJustify},
};

constexpr std::size_t EntryCount = std::size(Entries);

// string_view compares bytes as unsigned values and puts a prefix first, so ul comes before uld;
// compareWord follows the same rule.
std::array<Entry, EntryCount> sortedEntries()
{
    std::array<Entry, EntryCount> sorted;
    std::copy(std::begin(Entries), std::end(Entries), sorted.begin());
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.word < b.word; });
    return sorted;
}

// Control words are ASCII letters; compares one with a table word as bytes.
int compareWord(QStringView word, std::string_view tableWord)
{
    // Compares the shared length first, then lets the length decide: ul against uld agrees on two
    // letters and gives 2 - 3 = -1, so ul sorts first. Callers look at the sign, not the size, of
    // the result.
    const qsizetype common = qMin(word.size(), qsizetype(tableWord.size()));
    for (qsizetype i = 0; i < common; ++i) {
        const int difference = int(word[i].unicode()) - int(static_cast<unsigned char>(tableWord[i]));
        if (difference != 0)
            return difference;
    }
    return int(word.size() - qsizetype(tableWord.size()));
}

} // namespace

RtfKeyword findRtfKeyword(QStringView word)
{
    // Sorted once, when the function is first called; if several threads arrive together, the
    // language lets one build the table while the others wait.
    static const std::array<Entry, EntryCount> table = sortedEntries();
    // True while an entry sorts before the word; compareWord takes the word first, hence the
    // greater-than.
    const auto found = std::lower_bound(table.begin(), table.end(), word, [](const Entry &entry, QStringView w) {
        return compareWord(w, entry.word) > 0;
    });
    // lower_bound stops at the first entry not below the word, which need not be equal to it: ulx
    // lands on userprops, so the second comparison rejects it and the default Ignore comes back. A
    // word above the last entry gives end, which must not be dereferenced.
    if (found == table.end() || compareWord(word, found->word) != 0)
        return {};
    return {found->action, found->character};
}
