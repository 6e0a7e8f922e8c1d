/*
 * Checks which navigation entries are enabled, first as a pure rule and then through a live pane.
 * The rule table passes a NavigationState to NavigationEnablingFor and compares the resulting set.
 * The sequence table feeds events through report into the controller of a new NavigationPane, then
 * reads the enabled actions back with enabledEntries. Both tables build their expected sets from
 * the same named groups with + and -, so changing a group changes the expectation in both. A last
 * test checks that entries can be found by component name.
 */
#include "window/NavigationController.h"
#include "window/NavigationPane.h"
#include "window/NavigationState.h"
#include "support/CaseNames.h"

#include <QAction>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Lets googletest print entry names instead of raw values when sets differ. It is found through
// the argument's type, which is why it stands outside the unnamed namespace.
void PrintTo(NavigationEntry entry, std::ostream *out)
{
    *out << ComponentName(entry);
}

namespace {

using E = NavigationEntry;
using View = NavigationState::View;
using FocusedRow = NavigationState::FocusedRow;

// The left set is taken by value, so the shared constants stay unchanged when groups are combined.
NavigationEnabling operator+(NavigationEnabling entries, const NavigationEnabling &more)
{
    entries.insert(more.begin(), more.end());
    return entries;
}

// Taking away an entry that is not in the set changes nothing, so a mistyped subtraction passes
// unnoticed here and shows only as a failed comparison.
NavigationEnabling operator-(NavigationEnabling entries, const NavigationEnabling &less)
{
    for (const NavigationEntry entry : less)
        entries.erase(entry);
    return entries;
}

// These five belong to every expected set in both tables: the user can always change the view.
const NavigationEnabling viewChoices{E::DefaultView, E::Logbook, E::Wizard, E::ResearchView, E::Images};
const NavigationEnabling adding{E::AddText, E::AddImage};
const NavigationEnabling itemCommands{E::CopyToClipboard, E::DeleteSelected, E::OpenEdit, E::SaveItem, E::Detach};
const NavigationEnabling layout{E::SaveLayout, E::DefaultLayout};
const NavigationEnabling exporting{E::ExportToExcel};
// Built from the constants above, which must stay defined before it because they are initialised
// in order. It holds 5 + 2 + 5 + 1 = 13 entries; the table view adds the two layout entries to
// make 15.
const NavigationEnabling cardsWithAllCommands = viewChoices + adding + itemCommands + exporting;

// The rules alone, as a table.
struct RuleCase
{
    const char *name;
    NavigationState state;
    NavigationEnabling expected;
};

// The last two arguments matter only for FocusedRow::Item. The logbook fields keep their defaults,
// and logbook() sets them afterwards.
NavigationState state(View view, bool actionsOn, FocusedRow focus, bool openable = false, bool canDetach = false)
{
    return NavigationState{view, actionsOn, focus, openable, canDetach};
}

// Lays the logbook over a table whose item could be opened and detached, so a rule that still
// looked at that item would enable too much.
NavigationState logbook(bool eventSelected)
{
    NavigationState shown = state(View::Table, false, FocusedRow::Item, true, true);
    shown.logbookShown = true;
    shown.eventSelected = eventSelected;
    return shown;
}

const NavigationEnabling eventCommands{E::CopyToClipboard, E::DeleteSelected};

// The focused row decides the item commands: Unknown allows all five, Item drops OpenEdit or
// Detach when its flag is false, None drops both whatever the flags say, and Group drops all five.
// With the table shown, a group row therefore leaves 15 - 5 = 10 entries.
const RuleCase ruleCases[] = {
    {"Start", state(View::None, false, FocusedRow::None), viewChoices},
    {"GroupRowBeforeTheActionsAreOn", state(View::None, false, FocusedRow::Group), viewChoices},
    {"CardsJustShown", state(View::Cards, true, FocusedRow::Unknown), cardsWithAllCommands},
    {"TableJustShown", state(View::Table, true, FocusedRow::Unknown), cardsWithAllCommands + layout},
    {"OpenableItem", state(View::Cards, true, FocusedRow::Item, true, true), cardsWithAllCommands},
    {"HtmlOrRichTextItem", state(View::Table, true, FocusedRow::Item, false, true),
     cardsWithAllCommands + layout - NavigationEnabling{E::OpenEdit}},
    {"EmailAddress", state(View::Cards, true, FocusedRow::Item, true, false),
     cardsWithAllCommands - NavigationEnabling{E::Detach}},
    {"ItemPreviewedBeforeAnyView", state(View::None, true, FocusedRow::Item, true, true),
     viewChoices + adding + itemCommands},
    {"GroupRow", state(View::Table, true, FocusedRow::Group), viewChoices + adding + layout + exporting},
    {"EmptyView", state(View::Cards, true, FocusedRow::None),
     cardsWithAllCommands - NavigationEnabling{E::OpenEdit, E::Detach}},
    {"ItemAllowancesCountOnlyForAnItem", state(View::Cards, true, FocusedRow::None, true, true),
     cardsWithAllCommands - NavigationEnabling{E::OpenEdit, E::Detach}},
    {"LogbookWithoutASelectedEvent", logbook(false), viewChoices},
    {"LogbookWithASelectedEvent", logbook(true), viewChoices + eventCommands},
};

class NavigationRuleTest : public ::testing::TestWithParam<RuleCase>
{};

TEST_P(NavigationRuleTest, EnabledEntriesFollowTheState)
{
    EXPECT_EQ(NavigationEnablingFor(GetParam().state), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigationRuleTest, ::testing::ValuesIn(ruleCases), caseName);

// What the item views report, in the order they report it, and the entries the pane's
// actions show afterwards.
enum class Event {
    CardsShown,
    TableShown,
    TextItem,
    HtmlItem,
    EmailAddress,
    GoneItem,
    Nothing,
    GroupRow,
    LogbookShown,
    EventSelected,
    NoEventSelected,
    LogbookClosed
};

struct SequenceCase
{
    const char *name;
    // Reported in this order; the same events in another order can enable other entries.
    std::vector<Event> events;
    NavigationEnabling expected;
};

// Several cases differ only in what came before. Nothing after a group row keeps the group's 10
// entries, but Nothing after an item on the cards drops OpenEdit and Detach, leaving 13 - 2 = 11.
// Showing the table again over a group row forgets that row and gives all 15.
const SequenceCase sequenceCases[] = {
    {"NothingReportedYet", {}, viewChoices},
    {"CardsWithAnItem", {Event::CardsShown, Event::TextItem}, cardsWithAllCommands},
    {"TableWithAnHtmlItem",
     {Event::TableShown, Event::HtmlItem},
     cardsWithAllCommands + layout - NavigationEnabling{E::OpenEdit}},
    {"AnEmailAddress", {Event::CardsShown, Event::EmailAddress}, cardsWithAllCommands - NavigationEnabling{E::Detach}},
    {"AnItemThatIsGone",
     {Event::CardsShown, Event::GoneItem},
     cardsWithAllCommands - NavigationEnabling{E::OpenEdit, E::Detach}},
    {"AGroupRow", {Event::TableShown, Event::Nothing, Event::GroupRow}, viewChoices + adding + layout + exporting},
    {"ADataRowAfterAGroupRow",
     {Event::TableShown, Event::Nothing, Event::GroupRow, Event::TextItem},
     cardsWithAllCommands + layout},
    {"AnEmptySearchAfterAGroupRow",
     {Event::TableShown, Event::Nothing, Event::GroupRow, Event::Nothing},
     viewChoices + adding + layout + exporting},
    {"AnEmptySearchAfterAnItem",
     {Event::CardsShown, Event::TextItem, Event::Nothing},
     cardsWithAllCommands - NavigationEnabling{E::OpenEdit, E::Detach}},
    {"TheTableChosenAgainOverAGroupRow",
     {Event::TableShown, Event::Nothing, Event::GroupRow, Event::TableShown},
     cardsWithAllCommands + layout},
    {"CardsAfterTheTable", {Event::TableShown, Event::HtmlItem, Event::CardsShown}, cardsWithAllCommands},
    {"AnItemBeforeAnyView", {Event::TextItem}, viewChoices + adding + itemCommands},
    {"TheLogbook", {Event::TableShown, Event::TextItem, Event::LogbookShown}, viewChoices},
    // The views follow the selected event and report its item: only the two commands work.
    {"AnEventTheViewsFollow",
     {Event::CardsShown, Event::LogbookShown, Event::EventSelected, Event::TextItem},
     viewChoices + eventCommands},
    {"AnEventNoLongerSelected",
     {Event::CardsShown, Event::LogbookShown, Event::EventSelected, Event::TextItem, Event::NoEventSelected},
     viewChoices},
    {"TheLogbookClosedForTheImages",
     {Event::CardsShown, Event::LogbookShown, Event::EventSelected, Event::LogbookClosed},
     cardsWithAllCommands},
    {"TheTableAfterTheLogbook",
     {Event::CardsShown, Event::LogbookShown, Event::TableShown},
     cardsWithAllCommands + layout},
};

// Turns a table event into the controller call a view would make. For itemFocused the first flag
// allows OpenEdit and the second Detach, so an HTML item is (false, true) and an email address
// (true, false).
void report(NavigationController &controller, Event event)
{
    switch (event) {
    case Event::CardsShown:
        controller.viewShown(View::Cards);
        break;
    case Event::TableShown:
        controller.viewShown(View::Table);
        break;
    case Event::TextItem:
        controller.itemFocused(true, true);
        break;
    case Event::HtmlItem:
        controller.itemFocused(false, true);
        break;
    case Event::EmailAddress:
        controller.itemFocused(true, false);
        break;
    case Event::GoneItem:
        controller.itemFocused(false, false);
        break;
    case Event::Nothing:
        controller.nothingFocused();
        break;
    case Event::GroupRow:
        controller.groupRowFocused();
        break;
    case Event::LogbookShown:
        controller.logbookShown();
        break;
    case Event::EventSelected:
    case Event::NoEventSelected:
        // Both events share this call; the comparison gives true for EventSelected and false for
        // NoEventSelected.
        controller.logbookEventSelected(event == Event::EventSelected);
        break;
    case Event::LogbookClosed:
        controller.logbookClosed();
        break;
    }
}

// Reads the actions themselves, not the controller's state, so the path from report to pane is
// covered too. An entry without an action would be dereferenced as null.
NavigationEnabling enabledEntries(const NavigationPane &pane)
{
    NavigationEnabling enabled;
    for (const NavigationEntry entry : AllNavigationEntries) {
        if (pane.actions().action(entry)->isEnabled())
            enabled.insert(entry);
    }
    return enabled;
}

class NavigationSequenceTest : public ::testing::TestWithParam<SequenceCase>
{};

TEST_P(NavigationSequenceTest, ThePaneShowsTheEntriesTheReportsAllow)
{
    // A new pane for each case keeps earlier reports out; with no events the pane's initial state
    // is what gets compared.
    NavigationPane pane;
    for (const Event event : GetParam().events)
        report(*pane.controller(), event);
    EXPECT_EQ(enabledEntries(pane), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigationSequenceTest, ::testing::ValuesIn(sequenceCases), caseName);

TEST(NavigationPaneTest, EveryEntryIsFoundByItsComponentName)
{
    NavigationPane pane;
    for (const NavigationEntry entry : AllNavigationEntries) {
        QAction *action = pane.actions().action(entry);
        // Must stop the test on null, because the next lines dereference the action.
        ASSERT_NE(action, nullptr) << ComponentName(entry);
        EXPECT_EQ(action->objectName(), QLatin1String(ComponentName(entry)));
        EXPECT_EQ(pane.entry(action->objectName()), action);
    }
    // A name that belongs to no entry must give null, not some default action.
    EXPECT_EQ(pane.entry(QStringLiteral("dxNavBar1")), nullptr);
}

} // namespace
