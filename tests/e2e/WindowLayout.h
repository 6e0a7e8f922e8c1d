#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class RunningProgram;

// Where the running program draws its controls: the same main-window frame, item views and
// preview pane are laid out here, unseen, at the program's window size, with the same
// fonts and style and the panes arranged from the default settings.
namespace WindowLayout {

// The size of an X window, as xdotool reads it.
QSize windowSize(const RunningProgram &program, const QString &windowId);
// The centre of a navigation entry ("dxNavBar1Detach") inside the main window.
QPoint entryCentre(const QString &entryName, const QSize &windowSize);
// A point inside the list panel, below the first cards.
QPoint listPanelPoint(const QSize &windowSize);
// A point on the first card of the card view.
QPoint firstCardPoint(const QSize &windowSize);
// The preview pane inside the main window.
QRect previewRect(const QSize &windowSize);
// The search box of the navigation pane.
QPoint searchBoxCentre(const QSize &windowSize);
// The application button "Tucklo" of the top strip.
QPoint applicationButtonCentre(const QSize &windowSize);
// The "Group by:" choice above the table view.
QPoint groupChoiceCentre(const QSize &windowSize);
// "Expand All" above the table view, shown while the rows are grouped.
QPoint expandAllCentre(const QSize &windowSize);
// A cell of the table view, as far as it is in sight: the row counted from the top of the
// shown rows (group rows included), the column an ItemColumn. Empty when out of sight.
QRect tableCellRect(int row, int column, const QSize &windowSize);
QPoint tableCellCentre(int row, int column, const QSize &windowSize);

} // namespace WindowLayout
