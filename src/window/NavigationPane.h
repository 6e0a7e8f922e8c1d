#pragma once

#include "NavigationActions.h"

#include <QFrame>

class NavigationController;
class QListWidget;
class QVBoxLayout;
class SearchBox;

// The navigation pane on the left of the main window: "Last copied:" with the item last
// put on the clipboard, then the groups "Search", "Actions" and "Views". Each entry is an
// action named as its component; its controller enables the entries from what the views
// show, and entries whose work is not built yet stay disabled.
class NavigationPane : public QFrame
{
    Q_OBJECT

public:
    static constexpr int DesignedWidth = 182;

    explicit NavigationPane(QWidget *parent = nullptr);

    QListWidget *lastCopiedList() const { return m_lastCopied; }
    SearchBox *searchBox() const { return m_search; }
    const NavigationActions &actions() const { return m_actions; }
    NavigationController *controller() const { return m_controller; }
    // The entry with the component name ("dxNavBar1Default"); null for an unknown name.
    QAction *entry(const QString &name) const;

    // Shows one entry under "Last copied:", or none when the caption is empty.
    void showLastCopied(const QString &caption, const QIcon &icon);

    // Marks an entry as backed by working code (its "working" property). Entries whose work
    // is built are marked from the start.
    void markWorking(const QString &name);
    // The "Actions" group is on: a view was shown or an item previewed.
    bool actionsMarker() const;

private:
    QVBoxLayout *addGroup(const QString &caption);
    QAction *addEntry(QVBoxLayout *group, NavigationEntry entry, const QString &caption, const QString &hint,
                      const QIcon &icon);
    void addSeparator(QVBoxLayout *group);

    QListWidget *m_lastCopied;
    SearchBox *m_search;
    QVBoxLayout *m_groups;
    NavigationActions m_actions;
    NavigationController *m_controller;
};
