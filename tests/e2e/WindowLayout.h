#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class RunningProgram;

// Where the running program draws its controls: the same main-window frame is laid out
// here, unseen, at the program's window size, with the same fonts and style.
namespace WindowLayout {

// The size of an X window, as xdotool reads it.
QSize windowSize(const RunningProgram &program, const QString &windowId);
// The centre of a navigation entry ("dxNavBar1Detach") inside the main window.
QPoint entryCentre(const QString &entryName, const QSize &windowSize);
// A point inside the list panel, below the first cards.
QPoint listPanelPoint(const QSize &windowSize);

} // namespace WindowLayout
