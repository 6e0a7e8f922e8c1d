/*
 * Drives a search box, a last-copied list and an on/off switch largely through their QAccessible
 * interfaces, and checks the names, signals and state that result. The search box test finds the
 * buttons with childNamed, presses them and watches signal spies. The list test shows an oversized
 * caption and reads the name of its single row. The switch test runs once per SwitchWay, then
 * compares the switch, the box, the action, the stored setting and the number of saves.
 */
#include "common/SpokenText.h"
#include "window/ActiveSwitch.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks at direct children only and returns the first whose accessible name matches exactly, or
// null when none does. A child index may yield no interface, so that is tested before the name is
// read.
QAccessibleInterface *childNamed(QAccessibleInterface *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

TEST(SearchBoxAccessibility, ItsButtonsAreNamedAndPressedThroughTheirInterfaces)
{
    SearchBox box;
    box.show();
    QSignalSpy searched(&box, &SearchBox::searchRequested);
    QSignalSpy cleared(&box, &SearchBox::clearRequested);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Search"));

    // The field itself is also named "Search"; the look-up starts at its children, so it finds the
    // button and not the field.
    QAccessibleInterface *search = childNamed(field, QStringLiteral("Search"));
    QAccessibleInterface *clear = childNamed(field, QStringLiteral("Clear"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(search->role(), QAccessible::Button);
    ASSERT_NE(search->actionInterface(), nullptr);

    box.setText(QStringLiteral("words"));
    search->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press may take effect only once events are processed, so the count is polled for up to a
    // second instead of being read at once.
    QTRY_COMPARE_WITH_TIMEOUT(searched.count(), 1, 1000);
    EXPECT_EQ(searched.constFirst().constFirst().toString(), QStringLiteral("words"));

    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, 1000);
    EXPECT_TRUE(box.text().isEmpty());
}

TEST(LastCopiedAccessibility, AHugeCaptionIsNamedByItsSpeakableStart)
{
    NavigationPane pane;
    pane.showLastCopied(QString(3'000'000, QLatin1Char('x')) + QStringLiteral("\r\nsecond line"), {});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(pane.lastCopiedList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 1);
    const QString name = list->child(0)->text(QAccessible::Name);
    // The kept start is MaxSpokenLength characters long and the ellipsis checked below adds one
    // more, so the limit does not count the mark itself.
    EXPECT_EQ(name.size(), MaxSpokenLength + 1);
    EXPECT_TRUE(name.startsWith(QStringLiteral("xxxx")));
    EXPECT_EQ(name.back(), QChar(0x2026));
}

// The "Active" box turned off by each way a user has; every way stores the setting and
// tells the capture, and the box shows what the switch holds.
struct SwitchWay
{
    // Ends the generated test's name, so it must be unique among the ways and hold only letters,
    // digits and underscores.
    const char *name;
    std::function<void(QCheckBox &)> turnOver;
};

class ActiveSwitchWays : public ::testing::TestWithParam<SwitchWay>
{};

TEST_P(ActiveSwitchWays, TurnTheSwitchAsAClickDoes)
{
    SettingsStore settings;
    QCheckBox box(QStringLiteral("Active"));
    QAction entry(QStringLiteral("Active"));
    int saves = 0;
    // The save callback counts its calls and returns true: the first call makes saves 1, and 1 >
    // 0.
    ActiveSwitch activeSwitch(&box, &entry, settings, [&saves] { return ++saves > 0; });
    activeSwitch.loadFromSettings();
    box.show();
    // Attached after loading, so that only signals from the turn itself are counted.
    QSignalSpy changed(&activeSwitch, &ActiveSwitch::changed);
    ASSERT_TRUE(box.isChecked());

    GetParam().turnOver(box);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 1000);
    EXPECT_FALSE(changed.constFirst().constFirst().toBool());
    EXPECT_FALSE(activeSwitch.isActive());
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(entry.isChecked());
    EXPECT_FALSE(settings.read(SettingKeys::QuillonActive));
    // One turn changes both the box and the action, yet it may save only once.
    EXPECT_EQ(saves, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ActiveSwitchWays,
    ::testing::Values(SwitchWay{"click", [](QCheckBox &box) { QTest::mouseClick(&box, Qt::LeftButton); }},
                      SwitchWay{"accessibleToggle",
                                [](QCheckBox &box) {
                                    QAccessible::queryAccessibleInterface(&box)->actionInterface()->doAction(
                                        QAccessibleActionInterface::toggleAction());
                                }},
                      SwitchWay{"accessiblePress",
                                [](QCheckBox &box) {
                                    QAccessible::queryAccessibleInterface(&box)->actionInterface()->doAction(
                                        QAccessibleActionInterface::pressAction());
                                }},
                      SwitchWay{"spaceKey", [](QCheckBox &box) { QTest::keyClick(&box, Qt::Key_Space); }}),
    [](const ::testing::TestParamInfo<SwitchWay> &info) { return std::string(info.param.name); });

} // namespace
