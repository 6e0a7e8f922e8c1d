/*
 * Stacks the top strip over a splitter that holds the navigation pane and the centre, and keeps
 * the pane from being dragged too wide. Each move of the splitter reaches
 * onNavigationSplitterMoved, which remembers an accepted width in m_navigationWidth. A wider one
 * is undone by going back to the remembered width.
 */
#include "MainWindowFrame.h"

#include "CentrePane.h"
#include "quick/MainMenu.h"
#include "NavigationPane.h"
#include "TopStrip.h"
#include "common/Translate.h"

#include <QSplitter>
#include <QVBoxLayout>

MainWindowFrame::MainWindowFrame(SettingsStore &settings, std::function<bool()> saveSettings, QWidget *parent)
    : QWidget(parent), m_menu(new MainMenu(this)), m_navigationWidth(NavigationPane::DesignedWidth)
{
    m_top = new TopStrip(m_menu->menu(), this);

    m_navSplitter = new QSplitter(Qt::Horizontal, this);
    m_navSplitter->setObjectName(QStringLiteral("cxSplitter2"));
    m_navSplitter->setAccessibleName(TranslateText(QStringLiteral("Divider of the navigation pane")));
    m_navSplitter->setChildrenCollapsible(false);
    m_navSplitter->setHandleWidth(5);
    m_navigation = new NavigationPane(m_navSplitter);
    m_centre = new CentrePane(settings, std::move(saveSettings), m_navSplitter);
    // Stretch 0 against 1: when the window grows, the centre takes the extra room and the pane
    // keeps its width.
    m_navSplitter->setStretchFactor(0, 0);
    m_navSplitter->setStretchFactor(1, 1);
    m_navSplitter->setSizes({m_navigationWidth, 1000});
    connect(m_navSplitter, &QSplitter::splitterMoved, this, &MainWindowFrame::onNavigationSplitterMoved);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_top);
    layout->addWidget(m_navSplitter, 1);
}

void MainWindowFrame::onNavigationSplitterMoved()
{
    QList<int> sizes = m_navSplitter->sizes();
    if (sizes.value(0) <= NavigationMaxWidth) {
        m_navigationWidth = sizes.value(0);
        return;
    }
    // The total stays the same: with 160 remembered, a drag to 200 and 800 becomes 160 and 840.
    // setSizes does not emit splitterMoved, so this slot is not entered again.
    const int total = sizes.value(0) + sizes.value(1);
    m_navSplitter->setSizes({m_navigationWidth, total - m_navigationWidth});
}
