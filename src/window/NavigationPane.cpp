/*
 * Builds the navigation pane from top to bottom: the "Last copied:" list, then a scroll area
 * holding the groups of captions, search box and entry buttons. addGroup makes a captioned layout,
 * and addEntry fills it with buttons, each driven by a QAction that is stored in m_actions. Once
 * the actions exist they are handed to the NavigationController, whose state actionsMarker reads
 * back. Later calls either replace the one entry under "Last copied:" or reach an action by its
 * component name through entry(). The constructor's order matters: m_groups has to be set before
 * the first addGroup, and m_actions filled before the controller is made.
 */
#include "NavigationPane.h"

#include "NavigationController.h"
#include "SearchBox.h"
#include "common/FirstLine.h"
#include "common/SpokenText.h"
#include "common/Translate.h"
#include "history/TranslateForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes the icon from the application's current style, so the QApplication must exist before a
// pane is built.
QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}
} // namespace

NavigationPane::NavigationPane(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("cxGroupBox6"));
    setAccessibleName(TranslateText(QStringLiteral("Navigation")));
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(120);
    // The designed width of 182 is only where the pane starts; the minimum of 120 set above is
    // what a layout or a splitter has to respect when it makes the pane narrower.
    resize(DesignedWidth, height());
    // The rules for captions and buttons select on the dynamic properties navGroup and navEntry,
    // which addGroup and addEntry set. Qt evaluates such selectors when a widget is polished, so a
    // property changed on a widget already shown would not restyle it by itself.
    setStyleSheet(QStringLiteral("QLabel[navGroup=\"true\"] { background: #dde5f0; color: #1e3f70; font-weight: bold;"
                                 " padding: 4px 6px; border-top: 1px solid #c5cfdd; }"
                                 "QToolButton[navEntry=\"true\"] { text-align: left; padding: 3px 6px; border: none; }"
                                 "QToolButton[navEntry=\"true\"]:hover { background: #cfe0f5; }"
                                 "QToolButton[navEntry=\"true\"]:checked { background: #b9d2f0; }"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *selected = new QGroupBox(TranslateText(QStringLiteral("Last copied:")), this);
    selected->setObjectName(QStringLiteral("gbSelected"));
    selected->setAccessibleName(selected->title());
    auto *selectedLayout = new QVBoxLayout(selected);
    selectedLayout->setContentsMargins(4, 2, 4, 4);
    m_lastCopied = new QListWidget(selected);
    keepTextsUntranslated(m_lastCopied); // its entries are items' texts
    m_lastCopied->setObjectName(QStringLiteral("lvSelected"));
    m_lastCopied->setAccessibleName(TranslateText(QStringLiteral("Last copied")));
    m_lastCopied->setIconSize(QSize(24, 24));
    // The list shows at most one entry, so its height is fixed to a single row with the 24 pixel
    // icon, and both scroll bars are off to keep them from taking that room. A caption that is too
    // wide is elided at its right end.
    m_lastCopied->setFixedHeight(34);
    m_lastCopied->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopied->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopied->setTextElideMode(Qt::ElideRight);
    selectedLayout->addWidget(m_lastCopied);
    outer->addWidget(selected);

    // Has no parent here because the scroll area takes ownership of it in setWidget below. Widgets
    // added through m_groups become children of bar, as m_groups is its layout.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("dxNavBar1"));
    m_groups = new QVBoxLayout(bar);
    m_groups->setContentsMargins(0, 4, 0, 4);
    m_groups->setSpacing(0);

    QVBoxLayout *search = addGroup(QStringLiteral("Search"));
    m_search = new SearchBox(bar);
    // The group layouts have no side margins, so that entry buttons reach across the whole pane.
    // The holder gives the search box margins of its own without changing that.
    auto *searchHolder = new QWidget(bar);
    auto *searchLayout = new QVBoxLayout(searchHolder);
    searchLayout->setContentsMargins(6, 4, 6, 6);
    searchLayout->addWidget(m_search);
    search->addWidget(searchHolder);

    using Entry = NavigationEntry;
    // Each action returned by addEntry has to be stored in m_actions: entry() answers from there,
    // and the controller is given the same set. The order of the calls is the order of the buttons
    // on screen.
    QVBoxLayout *actions = addGroup(QStringLiteral("Actions"));
    m_actions.copyToClipboard = addEntry(actions, Entry::CopyToClipboard, QStringLiteral("Copy To Clipboard"),
                                         QStringLiteral("Copy the selected item back to the clipboard"),
                                         standardIcon(QStyle::SP_DialogApplyButton));
    m_actions.deleteSelected =
        addEntry(actions, Entry::DeleteSelected, QStringLiteral("Delete Selected"),
                 QStringLiteral("Delete the selected items"), standardIcon(QStyle::SP_TrashIcon));
    m_actions.openEdit =
        addEntry(actions, Entry::OpenEdit, QStringLiteral("Open/Edit"),
                 QStringLiteral("Open the item with its program"), standardIcon(QStyle::SP_DirOpenIcon));
    addSeparator(actions);
    m_actions.addText = addEntry(actions, Entry::AddText, QStringLiteral("Add Text Item"),
                                 QStringLiteral("Write a new text item"), standardIcon(QStyle::SP_FileIcon));
    m_actions.addImage =
        addEntry(actions, Entry::AddImage, QStringLiteral("Add Image Item"),
                 QStringLiteral("Take a picture of the screen as a new item"), standardIcon(QStyle::SP_DesktopIcon));
    m_actions.saveItem = addEntry(actions, Entry::SaveItem, QStringLiteral("Save Item As..."),
                                  QStringLiteral("Save the item to a file"), standardIcon(QStyle::SP_DialogSaveButton));
    m_actions.detach = addEntry(actions, Entry::Detach, QStringLiteral("Detach Preview"),
                                QStringLiteral("Show the preview in a window of its own"),
                                standardIcon(QStyle::SP_TitleBarNormalButton));

    QVBoxLayout *views = addGroup(QStringLiteral("Views"));
    m_actions.defaultView = addEntry(views, Entry::DefaultView, QStringLiteral("Default"),
                                     QStringLiteral("Items as cards"), standardIcon(QStyle::SP_FileDialogListView));
    m_actions.logbook = addEntry(views, Entry::Logbook, QStringLiteral("Logbook"),
                                 QStringLiteral("Items in a calendar"), standardIcon(QStyle::SP_FileDialogInfoView));
    m_actions.wizard = addEntry(views, Entry::Wizard, QStringLiteral("Wizard"),
                                QStringLiteral("Find an item step by step"), standardIcon(QStyle::SP_FileDialogStart));
    m_actions.researchView =
        addEntry(views, Entry::ResearchView, QStringLiteral("Research"), QStringLiteral("Items as a table"),
                 standardIcon(QStyle::SP_FileDialogDetailedView));
    m_actions.images = addEntry(views, Entry::Images, QStringLiteral("Images"),
                                QStringLiteral("Picture items one by one"), standardIcon(QStyle::SP_DesktopIcon));
    addSeparator(views);
    m_actions.saveLayout =
        addEntry(views, Entry::SaveLayout, QStringLiteral("Save Layout"), QStringLiteral("Keep the table's columns"),
                 standardIcon(QStyle::SP_DialogSaveButton));
    m_actions.defaultLayout =
        addEntry(views, Entry::DefaultLayout, QStringLiteral("Default Layout"),
                 QStringLiteral("Bring back the table's designed columns"), standardIcon(QStyle::SP_DialogResetButton));
    m_actions.exportToExcel = addEntry(views, Entry::ExportToExcel, QStringLiteral("Export to Excel"),
                                       QStringLiteral("Write the shown items to a spreadsheet or text file"),
                                       standardIcon(QStyle::SP_ArrowRight));
    // Takes up the height left over below the last group. Without it a tall pane would spread that
    // height among the captions and buttons.
    m_groups->addStretch(1);
    // The view shown is the one entry of these that stays checked.
    auto *shownView = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so checking "Logbook" unchecks "Default", and
    // clicking the checked entry again leaves it checked. The layout commands and the export sit
    // under the same caption but stay out of this group, since they are commands and have no
    // checked state.
    for (QAction *view :
         {m_actions.defaultView, m_actions.logbook, m_actions.wizard, m_actions.researchView, m_actions.images}) {
        view->setCheckable(true);
        shownView->addAction(view);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(bar);
    // Lets bar follow the width of the scroll area. Otherwise it would keep its own preferred
    // width and, with the horizontal scroll bar off, could be cut off at the right.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(TranslateText(QStringLiteral("Navigation bar")));
    scroll->setFocusPolicy(Qt::NoFocus); // its entries are the tab stops
    outer->addWidget(scroll, 1);

    // Comes last because every action must be in m_actions by now.
    m_controller = new NavigationController(m_actions, this);
}

// Adds a caption and an empty layout below it to m_groups, and returns that layout for addEntry
// and addSeparator to fill. The caption is passed in English and translated here, so callers must
// not translate it first.
QVBoxLayout *NavigationPane::addGroup(const QString &caption)
{
    auto *label = new QLabel(TranslateText(caption));
    label->setProperty("navGroup", true);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    m_groups->addWidget(label);
    auto *group = new QVBoxLayout;
    group->setContentsMargins(0, 2, 0, 4);
    group->setSpacing(0);
    m_groups->addLayout(group);
    return group;
}

// Creates the action and the button that shows it, and returns the action. Caption and hint come
// in English and are translated here. The pane owns the action, while the button gets its parent
// through the layout.
QAction *NavigationPane::addEntry(QVBoxLayout *group, NavigationEntry entry, const QString &caption,
                                  const QString &hint, const QIcon &icon)
{
    auto *action = new QAction(icon, TranslateText(caption), this);
    action->setIconText(action->text()); // keeps "..." on the button
    // entry() compares names with the same ComponentName, so the object name and the name used for
    // lookup cannot drift apart.
    action->setObjectName(QLatin1String(ComponentName(entry)));
    action->setToolTip(TranslateText(hint));
    action->setStatusTip(action->toolTip());
    // The property is left unset, not set to false, for entries without built work; markWorking
    // can add it later. NavigationEnablingFor asks WorkIsBuilt itself, so the property alone does
    // not change its result.
    if (WorkIsBuilt(entry))
        action->setProperty("working", true);
    auto *button = new QToolButton;
    // From here on the button takes its text, icon, tooltip, enabled and checked state from the
    // action, and a click triggers the action. Code that wants to change an entry should therefore
    // change the action. The accessible name and description below are copied once and do not
    // follow later changes.
    button->setDefaultAction(action);
    button->setProperty("navEntry", true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Expanding sideways lets the hover and checked backgrounds fill the whole row instead of
    // ending with the text.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(action->text());
    button->setAccessibleDescription(action->toolTip());
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    group->addWidget(button);
    return action;
}

void NavigationPane::addSeparator(QVBoxLayout *group)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(8, 2, 8, 2);
    group->addWidget(line);
}

// Clearing first keeps the list at one entry at most, and an empty caption leaves it empty. The
// row shows what FirstLine returns for the caption, while the tooltip keeps the caption whole.
void NavigationPane::showLastCopied(const QString &caption, const QIcon &icon)
{
    m_lastCopied->clear();
    if (caption.isEmpty())
        return;
    // Passing the list as parent both inserts the item and gives the list ownership, so the next
    // clear() deletes it.
    auto *entry = new QListWidgetItem(icon, FirstLine(caption), m_lastCopied);
    entry->setToolTip(caption);
    // The caption is cut to 2 * MaxSpokenLength + 1 characters before anything else, so the spoken
    // text is worked out from a short piece even when a very long text was copied.
    entry->setData(Qt::AccessibleTextRole, SpokenText(FirstLine(caption.left(2 * MaxSpokenLength + 1))));
}

// Compares the name, case included, with each entry's component name in turn. Callers have to
// expect null when nothing matches.
QAction *NavigationPane::entry(const QString &name) const
{
    for (const NavigationEntry entry : AllNavigationEntries) {
        if (name == QLatin1String(ComponentName(entry)))
            return m_actions.action(entry);
    }
    return nullptr;
}

// An unknown name is ignored, because entry() returns null for it.
void NavigationPane::markWorking(const QString &name)
{
    if (QAction *action = entry(name))
        action->setProperty("working", true);
}

bool NavigationPane::actionsMarker() const
{
    return m_controller->state().actionsOn;
}
