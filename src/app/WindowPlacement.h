#pragma once

#include <QRect>
#include <QSize>

class SettingsStore;

// The main window's bounds as "Application Position" asks for them on a given screen.
struct WindowPlacement
{
    bool maximized = false;
    QRect bounds; // position of the frame's top-left corner and the window's size

    static constexpr QSize defaultSize{1000, 720};
};

WindowPlacement RestoreWindowPlacement(const SettingsStore &settings, const QSize &screenSize);
void SaveWindowPlacement(SettingsStore &settings, const QRect &bounds, bool maximized);
