#pragma once

#include <QWidget>
#include <functional>

class QFrame;
class QSplitter;
class QTimer;
class SettingsStore;

// The centre of the main window: the list panel with the grid views, a splitter and the
// preview pane. `Layout` 1 puts the list above the preview, anything else beside it; the
// list panel's height or width follows the matching splitter setting, and a move of the
// splitter by the user is written back and saved.
class CentrePane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SaveDelayMs = 250;
    static constexpr int MinimumListWidth = 240;
    // The list's share of the width when the table is shown and the divider was never placed.
    static constexpr int TableSharePercent = 62;

    CentrePane(SettingsStore &settings, std::function<bool()> saveSettings, QWidget *parent = nullptr);

    QWidget *listPanel() const { return m_listPanel; }
    QFrame *previewPane() const { return m_preview; }
    QSplitter *splitter() const { return m_splitter; }

    // Places the list panel and the preview pane from the settings.
    void ArrangePanes();
    // The table's many columns want more room than cards: side by side and before the user
    // has placed the divider, the list gets TableSharePercent of the width.
    void giveTheTableItsShare();

private:
    void onSplitterMoved();
    bool stacked() const;

    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
    QSplitter *m_splitter;
    QWidget *m_listPanel;
    QFrame *m_preview;
    QTimer *m_saveTimer;
};
