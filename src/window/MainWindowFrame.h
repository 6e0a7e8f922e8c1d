#pragma once

#include <QWidget>
#include <functional>

class CentrePane;
class MainMenu;
class NavigationPane;
class QSplitter;
class SettingsStore;
class TopStrip;

// The main window's regions put together: the top strip, the navigation pane and, beside
// it behind a splitter, the centre with the list panel and the preview pane. The main
// window connects the controls to the program.
class MainWindowFrame : public QWidget
{
    Q_OBJECT

public:
    // The navigation pane's splitter refuses widths beyond this.
    static constexpr int NavigationMaxWidth = 177;

    MainWindowFrame(SettingsStore &settings, std::function<bool()> saveSettings, QWidget *parent = nullptr);

    MainMenu *mainMenu() const { return m_menu; }
    TopStrip *topStrip() const { return m_top; }
    NavigationPane *navigation() const { return m_navigation; }
    CentrePane *centre() const { return m_centre; }
    QSplitter *navigationSplitter() const { return m_navSplitter; }

private:
    void onNavigationSplitterMoved();

    MainMenu *m_menu;
    TopStrip *m_top;
    NavigationPane *m_navigation;
    QSplitter *m_navSplitter;
    CentrePane *m_centre;
    int m_navigationWidth;
};
