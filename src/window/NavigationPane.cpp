#include "NavigationPane.h"
#include "common/FirstLine.h"

#include "SearchBox.h"
#include "common/Translate.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}
} // namespace

NavigationPane::NavigationPane(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cxGroupBox6"));
    setAccessibleName(TranslateText(QStringLiteral("Navigation")));
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(120);
    resize(DesignedWidth, height());
    setStyleSheet(QStringLiteral(
        "QLabel[navGroup=\"true\"] { background: #dde5f0; color: #1e3f70; font-weight: bold;"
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
    m_lastCopied->setObjectName(QStringLiteral("lvSelected"));
    m_lastCopied->setAccessibleName(TranslateText(QStringLiteral("Last copied")));
    m_lastCopied->setIconSize(QSize(24, 24));
    m_lastCopied->setFixedHeight(34);
    m_lastCopied->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopied->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopied->setTextElideMode(Qt::ElideRight);
    selectedLayout->addWidget(m_lastCopied);
    outer->addWidget(selected);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("dxNavBar1"));
    m_groups = new QVBoxLayout(bar);
    m_groups->setContentsMargins(0, 4, 0, 4);
    m_groups->setSpacing(0);

    QVBoxLayout *search = addGroup(QStringLiteral("Search"));
    m_search = new SearchBox(bar);
    auto *searchHolder = new QWidget(bar);
    auto *searchLayout = new QVBoxLayout(searchHolder);
    searchLayout->setContentsMargins(6, 4, 6, 6);
    searchLayout->addWidget(m_search);
    search->addWidget(searchHolder);

    QVBoxLayout *actions = addGroup(QStringLiteral("Actions"));
    m_actionEntries = {
        addEntry(actions, "dxNavBar1CopyClipboard", QStringLiteral("Copy To Clipboard"),
                 QStringLiteral("Copy the selected item back to the clipboard"), standardIcon(QStyle::SP_DialogApplyButton)),
        addEntry(actions, "dxNavBar1Delete", QStringLiteral("Delete Selected"), QStringLiteral("Delete the selected items"),
                 standardIcon(QStyle::SP_TrashIcon)),
        addEntry(actions, "dxNavBar1OpenEdit", QStringLiteral("Open/Edit"), QStringLiteral("Open the item with its program"),
                 standardIcon(QStyle::SP_DirOpenIcon)),
    };
    addSeparator(actions);
    m_actionEntries << addEntry(actions, "dxNavBar1AddText", QStringLiteral("Add Text Item"),
                                QStringLiteral("Write a new text item"), standardIcon(QStyle::SP_FileIcon))
                    << addEntry(actions, "dxNavBar1AddImage", QStringLiteral("Add Image Item"),
                                QStringLiteral("Take a picture of the screen as a new item"),
                                standardIcon(QStyle::SP_DesktopIcon))
                    << addEntry(actions, "dxNavBar1SaveItem", QStringLiteral("Save Item As..."),
                                QStringLiteral("Save the item to a file"), standardIcon(QStyle::SP_DialogSaveButton))
                    << addEntry(actions, "dxNavBar1Detach", QStringLiteral("Detach Preview"),
                                QStringLiteral("Show the preview in a window of its own"),
                                standardIcon(QStyle::SP_TitleBarNormalButton));

    QVBoxLayout *views = addGroup(QStringLiteral("Views"));
    addEntry(views, "dxNavBar1Default", QStringLiteral("Default"), QStringLiteral("Items as cards"),
             standardIcon(QStyle::SP_FileDialogListView));
    addEntry(views, "dxNavBar1Logbook", QStringLiteral("Logbook"), QStringLiteral("Items in a calendar"),
             standardIcon(QStyle::SP_FileDialogInfoView));
    addEntry(views, "dxNavBar1Wizard", QStringLiteral("Wizard"), QStringLiteral("Find an item step by step"),
             standardIcon(QStyle::SP_FileDialogStart));
    addEntry(views, "dxNavBar1Research", QStringLiteral("Research"), QStringLiteral("Items as a table"),
             standardIcon(QStyle::SP_FileDialogDetailedView));
    addEntry(views, "dxNavBar1Images", QStringLiteral("Images"), QStringLiteral("Picture items one by one"),
             standardIcon(QStyle::SP_DesktopIcon));
    addSeparator(views);
    addEntry(views, "dxNavBar1SaveLayout", QStringLiteral("Save Layout"), QStringLiteral("Keep the table's columns"),
             standardIcon(QStyle::SP_DialogSaveButton));
    addEntry(views, "dxNavBar1DefaultLayout", QStringLiteral("Default Layout"),
             QStringLiteral("Bring back the table's designed columns"), standardIcon(QStyle::SP_DialogResetButton));
    addEntry(views, "dxNavBar1ExporToExcel", QStringLiteral("Export to Excel"),
             QStringLiteral("Write the shown items to a spreadsheet or text file"),
             standardIcon(QStyle::SP_ArrowRight));
    m_groups->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(bar);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(TranslateText(QStringLiteral("Navigation bar")));
    outer->addWidget(scroll, 1);
}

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

QAction *NavigationPane::addEntry(QVBoxLayout *group, const char *name, const QString &caption, const QString &hint,
                                  const QIcon &icon)
{
    auto *action = new QAction(icon, TranslateText(caption), this);
    action->setIconText(action->text()); // keeps "..." on the button
    action->setObjectName(QLatin1String(name));
    action->setToolTip(TranslateText(hint));
    action->setStatusTip(action->toolTip());
    action->setEnabled(false); // until the entry's work is connected
    auto *button = new QToolButton;
    button->setDefaultAction(action);
    button->setProperty("navEntry", true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(action->text());
    button->setAccessibleDescription(action->toolTip());
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    group->addWidget(button);
    m_entries.insert(action->objectName(), action);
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

void NavigationPane::showLastCopied(const QString &caption, const QIcon &icon)
{
    m_lastCopied->clear();
    if (caption.isEmpty())
        return;
    auto *entry = new QListWidgetItem(icon, FirstLine(caption), m_lastCopied);
    entry->setToolTip(caption);
}

void NavigationPane::markWorking(const QString &name)
{
    if (QAction *action = entry(name))
        action->setProperty("working", true);
}

void NavigationPane::EnableActions(bool on)
{
    for (QAction *action : std::as_const(m_actionEntries))
        action->setEnabled(on && action->property("working").toBool());
    m_actionsMarker = on;
}
