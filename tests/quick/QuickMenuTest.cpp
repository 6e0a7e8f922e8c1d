/*
 * Checks the popup menu that offers items from the history in three submenus. The tests fill the
 * table and the settings, call prepare() and then read the actions of the submenus, since
 * prepare() is what brings entries and visibility up to date. Choosing an entry is tested by
 * triggering its action, which carries the item's id as data, and watching the itemChosen signal.
 */
#include "quick/QuickMenu.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"
#include "store/ItemTable.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class QuickMenuTest : public ::testing::Test
{
protected:
    qint64 add(const QString &caption, double lastUsed, qint64 timesUsed = 1, bool favorite = false,
               qint32 type = ctText)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.lastUsed = lastUsed;
        record.timesUsed = timesUsed;
        record.favorite = favorite;
        record.contentType = type;
        return table.append(record);
    }

    static QStringList texts(const QMenu *submenu)
    {
        QStringList texts;
        for (const QAction *entry : submenu->actions())
            texts << entry->text();
        return texts;
    }

    ItemTable table;
    IconList icons;
    SettingsStore settings;
    // Built from references to the three members above, so it has to be declared after them and is
    // destroyed before them.
    QuickMenu menu{table, icons, settings};
};

TEST_F(QuickMenuTest, HasTheFixedEntriesInOrder)
{
    QStringList top;
    for (const QAction *entry : menu.menu()->actions())
        top << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(top, (QStringList{"Last Used", "Most Used", "Favorites", "-", "Cancel"}));
}

TEST_F(QuickMenuTest, ListsTheNewestTheMostUsedAndTheFavouritesWithinTheCounts)
{
    // As i rises the moment grows and the use count falls from 10 to 1, so the two lists must run
    // in opposite directions. Items 0, 4 and 8 are favorites: three entries, though the settings
    // below allow the most used list only two.
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("item %1").arg(i), 45000 + i, 10 - i, i % 4 == 0);
    settings.write(SettingKeys::LastUsedCount, 3);
    settings.write(SettingKeys::MostUsedCount, 2);
    menu.prepare();
    EXPECT_EQ(texts(menu.lastUsed()), (QStringList{"item 9", "item 8", "item 7"}));
    EXPECT_EQ(texts(menu.mostUsed()), (QStringList{"item 0", "item 1"}));
    EXPECT_EQ(texts(menu.favorites()), (QStringList{"item 0", "item 4", "item 8"}));
}

TEST_F(QuickMenuTest, AnEntryShowsFiftyCharactersAsWrittenTheWholeCaptionAsTipAndTheTypeIcon)
{
    const QString caption = QStringLiteral("R&D: ") + QString(75, QLatin1Char('x'));
    const qint64 id = add(caption, 45000, 1, false, ctLink);
    menu.prepare();
    ASSERT_EQ(menu.lastUsed()->actions().size(), 1);
    const QAction *entry = menu.lastUsed()->actions().first();
    // The caption has 80 characters. It is cut to 50 first and its ampersand doubled afterwards,
    // because a single one in an action's text marks a shortcut letter and would not be shown; the
    // text is thus 51 long.
    EXPECT_EQ(entry->text(), caption.left(50).replace(QStringLiteral("&"), QStringLiteral("&&")));
    EXPECT_EQ(entry->toolTip(), caption);
    EXPECT_EQ(entry->data().toLongLong(), id);
    // Both images are brought to one format first, as QImage compares unequal when the formats
    // differ even if the pixels look the same.
    EXPECT_EQ(entry->icon().pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32),
              icons.icon(ctLink).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(QuickMenuTest, AnEmptyListSaysSoAndOffersNothingToChoose)
{
    add(QStringLiteral("plain"), 45000);
    menu.prepare();
    ASSERT_EQ(menu.favorites()->actions().size(), 1);
    EXPECT_FALSE(menu.favorites()->actions().first()->isEnabled());
    EXPECT_FALSE(menu.favorites()->actions().first()->data().isValid());
}

TEST_F(QuickMenuTest, IsRebuiltOnlyAfterTheHistoryChanged)
{
    const qint64 id = add(QStringLiteral("one"), 45000);
    menu.prepare();
    // Kept as a pointer to compare identity: the same QAction after a second prepare() shows that
    // the entries were not made again, which equal texts alone would not prove.
    const QAction *built = menu.lastUsed()->actions().first();
    menu.prepare();
    EXPECT_EQ(menu.lastUsed()->actions().first(), built);

    ItemRecord changed = *table.findById(id);
    changed.caption = QStringLiteral("renamed");
    table.post(changed);
    EXPECT_TRUE(menu.isStale());
    menu.prepare();
    EXPECT_EQ(texts(menu.lastUsed()), QStringList{"renamed"});
    table.remove(id);
    menu.prepare();
    EXPECT_FALSE(menu.lastUsed()->actions().first()->isEnabled());
}

TEST_F(QuickMenuTest, TheHotkeyWillShowSettingsHideTheirLists)
{
    settings.write(SettingKeys::MostUsed, false);
    menu.prepare();
    EXPECT_TRUE(menu.lastUsed()->menuAction()->isVisible());
    EXPECT_FALSE(menu.mostUsed()->menuAction()->isVisible());
    EXPECT_TRUE(menu.favorites()->menuAction()->isVisible());
    settings.write(SettingKeys::MostUsed, true);
    menu.prepare();
    EXPECT_TRUE(menu.mostUsed()->menuAction()->isVisible());
}

TEST_F(QuickMenuTest, ChoosingAnEntryNamesItsItem)
{
    const qint64 id = add(QStringLiteral("chosen"), 45000);
    menu.prepare();
    QSignalSpy chosen(&menu, &QuickMenu::itemChosen);
    menu.lastUsed()->actions().first()->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toLongLong(), id);
    // Cancel is triggered as well, and the count has to stay at 1: it closes the menu without
    // naming an item.
    menu.menu()->actions().last()->trigger(); // "Cancel"
    EXPECT_EQ(chosen.size(), 1);
}

} // namespace
