#include "ToolkitTexts.h"

#include "common/Translate.h"

#include <QHash>
#include <QStringList>

namespace {

// Where the grid shows each text. The ones marked unused belong to parts the grid does not
// have: grouping by dragging a header (it groups through the group-by list), the custom
// filter dialog with its operators and wildcards, an "(All)" or "(NonBlanks)" entry, and a
// date editor inside cells.
struct ToolkitTextUse
{
    const char *english;
    bool shown;
};

constexpr ToolkitTextUse Uses[] = {
    {"Drag a column header here to group by that column", false},
    {"Use", false},
    {"to represent any single character", false},
    {"to represent any series of characters", false},
    {"Show rows where:", false},
    {"Custom Filter", false},
    {"AND", false},
    {"OR", false},
    {"equals", false},
    {"does not equal", false},
    {"is less than", false},
    {"is less than or equal to", false},
    {"is greater than", false},
    {"is greater than or equal to", false},
    {"like", false},
    {"not like", false},
    {"between", false},
    {"not between", false},
    {"in", false},
    {"not in", false},
    {"is blank", false},
    {"is not blank", false},
    {"begins with", false},
    {"does not begin with", false},
    {"ends with", false},
    {"does not end with", false},
    {"contains", false},
    {"does not contain", false},
    {"(All)", false},
    {"(Custom...)", false},
    {"(Blanks)", true}, // filter lists of text columns, group rows of empty values
    {"(NonBlanks)", false},
    // The relative periods of the last-used column's filter list; "Yesterday", "Today",
    // "Last week", "Last month" and "Future" also name its date groups.
    {"Yesterday", true},
    {"Today", true},
    {"Tomorrow", true},
    {"Last 30 days", true},
    {"Last 14 days", true},
    {"Last 7 days", true},
    {"Next 7 days", true},
    {"Next 14 days", true},
    {"Next 30 days", true},
    {"Last two weeks", true},
    {"Last week", true},
    {"This week", true},
    {"Next week", true},
    {"Next two weeks", true},
    {"Last month", true},
    {"This month", true},
    {"Next month", true},
    {"Last year", true},
    {"This year", true},
    {"Next year", true},
    {"Past", true},
    {"Future", true},
    // The date picker's buttons: the grid edits no dates.
    {"Clear", false},
    {"Now", false},
    {"OK", true}, // the filter pop-up's OK button
    {"Today", false},
    {"Invalid Date", false},
};
static_assert(std::size(Uses) == 59);

QHash<QString, QString> &installed()
{
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

QString ToolkitTexts::text(const QString &english)
{
    const auto found = installed().constFind(english);
    if (found != installed().cend())
        return *found;
    for (const ToolkitTextUse &use : Uses) {
        if (english == QLatin1String(use.english))
            return english; // not translated yet
    }
    return TranslateText(english);
}

QStringList ToolkitTexts::englishTexts()
{
    QStringList texts;
    for (const ToolkitTextUse &use : Uses)
        texts << QLatin1String(use.english);
    return texts;
}

void TranslateToolkitTexts()
{
    const Translator translate = Translator::current();
    QHash<QString, QString> texts;
    // The first of the two "Today"s is the filter list's, the one the grid shows.
    for (const ToolkitTextUse &use : Uses) {
        const QString english = QLatin1String(use.english);
        if (!texts.contains(english))
            texts.insert(english, translate(english));
    }
    installed() = std::move(texts);
}
