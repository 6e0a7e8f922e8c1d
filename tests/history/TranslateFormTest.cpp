/*
 * Builds a window holding many kinds of widget, runs TranslateForm over it and compares its texts
 * with word lists written to a translation folder. The folder object also carries the language, so
 * a test first writes a list, then picks the language and only then translates. The last test
 * drives the filter lists of a grid instead, whose fixed texts change when TranslateToolkitTexts
 * runs and not when the language is chosen.
 */
#include "history/ToolkitTexts.h"
#include "history/TranslateForm.h"
#include "support/TableFixture.h"
#include "support/TranslationFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A window with one widget of each kind whose texts are translated, and the values and
// names that must stay as they are.
struct SampleWindow
{
    SampleWindow()
    {
        window.setWindowTitle(QStringLiteral("Settings"));
        label = new QLabel(QStringLiteral("Items"), &window);
        label->setToolTip(QStringLiteral("Number of items"));
        button = new QPushButton(QStringLiteral("Exit"), &window);
        button->setAccessibleName(QStringLiteral("Exit"));
        group = new QGroupBox(QStringLiteral("Sources"), &window);
        // "Exit" has a German entry, so finding it unchanged shows that edit values are skipped,
        // not merely missing from the list. The group box as parent puts the edit one level below
        // the widgets that hang directly on the window.
        edit = new QLineEdit(QStringLiteral("Exit"), group); // a value typed by the user
        edit->setPlaceholderText(QStringLiteral("Search"));
        combo = new QComboBox(&window);
        // "Unknown" has no entry in German and so covers a text without a translation, which has
        // to stay as it is.
        combo->addItems({QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Unknown")});
        // A selection other than the first lets the test see that translating the entries keeps
        // the current index: "No" is selected before and "Nein" after.
        combo->setCurrentIndex(1);
        list = new QListWidget(&window);
        list->addItems({QStringLiteral("Today"), QStringLiteral("Exit")});
        names = new QListWidget(&window);
        names->addItem(QStringLiteral("Exit"));
        // Has to come before TranslateForm runs. The entry is the same "Exit" that is translated
        // in the list above, so this mark alone makes the difference.
        keepTextsUntranslated(names);
        tree = new QTreeWidget(&window);
        tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        // Two levels and two columns, so that the test covers child items and the columns after
        // the first.
        auto *parent = new QTreeWidgetItem(tree, {QStringLiteral("Today"), QStringLiteral("Yes")});
        new QTreeWidgetItem(parent, {QStringLiteral("Exit"), QStringLiteral("No")});
        table = new QTableWidget(1, 1, &window);
        table->setHorizontalHeaderLabels({QStringLiteral("Size")});
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Yes")));
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Sources"));
        spin = new QSpinBox(&window);
        // The list holds "days" without the leading blank. The expected " Tage" shows that the
        // word is looked up without the blank and put back with it.
        spin->setSuffix(QStringLiteral(" days"));
        menu = new QMenu(QStringLiteral("Items"), &window);
        // Gets no tool tip or icon text of its own. Qt then derives both from the action's text,
        // so they follow when the text is translated.
        plain = menu->addAction(QStringLiteral("Exit"));
        tipped = menu->addAction(QStringLiteral("Settings"));
        tipped->setToolTip(QStringLiteral("Number of items"));
        // A tool button shows its action's icon text, set apart from the text to keep "...".
        labelled = menu->addAction(QStringLiteral("Exit"));
        labelled->setIconText(QStringLiteral("Exit"));
    }

    // Owns the widgets below through Qt's parent chain, and the menu owns its actions, so the
    // pointers stay valid as long as the struct and nothing is deleted by hand.
    QDialog window;
    QLabel *label;
    QPushButton *button;
    QGroupBox *group;
    QLineEdit *edit;
    QComboBox *combo;
    QListWidget *list;
    QListWidget *names;
    QTreeWidget *tree;
    QTableWidget *table;
    QTabWidget *tabs;
    QSpinBox *spin;
    QMenu *menu;
    QAction *plain;
    QAction *tipped;
    QAction *labelled;
};

// Each entry is "source=translation". "(Blanks)" and "Older" do not occur in SampleWindow and
// serve the toolkit test. "Unknown" must stay out, because the combo box check relies on its
// having no entry.
const QStringList German = {
    QStringLiteral("Settings=Einstellungen"),
    QStringLiteral("Items=Einträge"),
    QStringLiteral("Number of items=Anzahl der Einträge"),
    QStringLiteral("Exit=Beenden"),
    QStringLiteral("Sources=Quellen"),
    QStringLiteral("Search=Suchen"),
    QStringLiteral("Yes=Ja"),
    QStringLiteral("No=Nein"),
    QStringLiteral("Today=Heute"),
    QStringLiteral("Name=Name"),
    QStringLiteral("Size=Größe"),
    QStringLiteral("days=Tage"),
    QStringLiteral("(Blanks)=(Leer)"),
    QStringLiteral("Older=Älter"),
};

TEST(TranslateFormTest, TranslatesEveryKindOfTextTheWindowOwnsButNotValuesOrNames)
{
    TranslationFolder folder;
    folder.write(QStringLiteral("German"), German);
    folder.language = QStringLiteral("German");
    SampleWindow w;
    TranslateForm(&w.window);

    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Einträge"));
    EXPECT_EQ(w.label->toolTip(), QStringLiteral("Anzahl der Einträge"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.button->accessibleName(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.group->title(), QStringLiteral("Quellen"));
    EXPECT_EQ(w.edit->placeholderText(), QStringLiteral("Suchen"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("Exit"));
    EXPECT_EQ(w.combo->itemText(0), QStringLiteral("Ja"));
    EXPECT_EQ(w.combo->currentText(), QStringLiteral("Nein"));
    EXPECT_EQ(w.combo->itemText(2), QStringLiteral("Unknown"));
    EXPECT_EQ(w.list->item(0)->text(), QStringLiteral("Heute"));
    EXPECT_EQ(w.list->item(1)->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.names->item(0)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(w.tree->headerItem()->text(1), QStringLiteral("Größe"));
    QTreeWidgetItem *node = w.tree->topLevelItem(0);
    EXPECT_EQ(node->text(0), QStringLiteral("Heute"));
    EXPECT_EQ(node->child(0)->text(0), QStringLiteral("Beenden"));
    EXPECT_EQ(node->child(0)->text(1), QStringLiteral("Nein"));
    EXPECT_EQ(w.table->horizontalHeaderItem(0)->text(), QStringLiteral("Größe"));
    EXPECT_EQ(w.table->item(0, 0)->text(), QStringLiteral("Ja"));
    EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("Quellen"));
    EXPECT_EQ(w.spin->suffix(), QStringLiteral(" Tage"));
    EXPECT_EQ(w.menu->title(), QStringLiteral("Einträge"));
    EXPECT_EQ(w.plain->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.plain->toolTip(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.tipped->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(w.tipped->toolTip(), QStringLiteral("Anzahl der Einträge"));
    EXPECT_EQ(w.labelled->iconText(), QStringLiteral("Beenden"));
    EXPECT_EQ(w.plain->iconText(), QStringLiteral("Beenden"));
}

// The original text is not remembered between passes: "Exit" becomes "Beenden", and the second
// pass finds "Beenden" as a source and makes it "Schluss". Translating a window twice is therefore
// harmless only while no translation is itself a source text.
TEST(TranslateFormTest, ASecondPassLooksTextsUpByTheirTranslatedForm)
{
    TranslationFolder folder;
    folder.write(QStringLiteral("German"), {QStringLiteral("Exit=Beenden"), QStringLiteral("Beenden=Schluss")});
    folder.language = QStringLiteral("German");
    QDialog window;
    auto *button = new QPushButton(QStringLiteral("Exit"), &window);
    TranslateForm(&window);
    EXPECT_EQ(button->text(), QStringLiteral("Beenden"));
    TranslateForm(&window);
    EXPECT_EQ(button->text(), QStringLiteral("Schluss"));
}

// The German pairs are stored under the name English and no language is chosen, so the folder's
// starting language applies. If the list were used all the same, the title would read
// "Einstellungen".
TEST(TranslateFormTest, EnglishLeavesTheWindowAsItIs)
{
    TranslationFolder folder;
    folder.write(QStringLiteral("English"), German);
    SampleWindow w;
    TranslateForm(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Exit"));
}

// The grid's fixed texts follow the language when they are installed, not before.
class ToolkitTextsTest : public ::testing::Test, public TableFixture
{
protected:
    // The installed texts would otherwise still be German after this test, so the language goes
    // back first and the texts are installed again. The body runs before m_folder is destroyed, so
    // the folder still exists at that point.
    ~ToolkitTextsTest() override
    {
        m_folder.language = QStringLiteral("English");
        TranslateToolkitTexts();
    }

    QStringList filterTexts(int column) const
    {
        QStringList texts;
        for (const FilterEntry &entry : filters.filterList(column))
            texts << entry.text;
        return texts;
    }

    TranslationFolder m_folder;
};

TEST_F(ToolkitTextsTest, FilterListsAndDateGroupsSpeakTheLanguageInstalledLast)
{
    m_folder.write(QStringLiteral("German"), German);
    // The group column lists nothing but the entry for blanks for this row, so the whole list can
    // be compared with a single text.
    add(QStringLiteral("one"), QString());
    // Choosing the language alone changes nothing: the next check still finds the English text,
    // and the German one appears only after the call that installs it.
    m_folder.language = QStringLiteral("German");
    EXPECT_EQ(filterTexts(colGroup), QStringList{QStringLiteral("(Blanks)")});

    TranslateToolkitTexts();
    EXPECT_EQ(filterTexts(colGroup), QStringList{QStringLiteral("(Leer)")});
    EXPECT_TRUE(filterTexts(colLastUsed).contains(QStringLiteral("Heute")));
    // A date group that is none of the toolkit's texts is translated as it is shown.
    EXPECT_EQ(ToolkitTexts::text(QStringLiteral("Older")), QStringLiteral("Älter"));
    // An exact count, so adding or removing a toolkit text means changing this number too.
    EXPECT_EQ(ToolkitTexts::englishTexts().size(), 59);
}

} // namespace
