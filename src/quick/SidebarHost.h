#pragma once

#include "TfrmSideBar.h"

#include "capture/CaptureViews.h"

#include <QPointer>

class TaskbarEntry;

// Holds the one side bar the program may show, made anew whenever it is asked for, and
// refills its lists when the history changes.
class SidebarHost final : public CaptureViews
{
public:
    SidebarHost(TfrmSideBar::Parts parts, TaskbarEntry &taskbar);
    ~SidebarHost() override;
    SidebarHost(const SidebarHost &) = delete;
    SidebarHost &operator=(const SidebarHost &) = delete;

    // `ShowSidebarIfWanted`: the side bar there is goes; when `ShowSidebar` is on, a new one
    // is shown, folded, with its lists filled.
    void ShowSidebarIfWanted();
    void RefreshSidebarLists();
    // The program ends: the side bar goes and none is made again.
    void close();

    // The side bar shown now; null when there is none (it is off, or the user closed it).
    TfrmSideBar *sideBar() const { return m_sideBar; }

    void refreshSidebarLists() override { RefreshSidebarLists(); }

private:
    void removeSideBar();

    TfrmSideBar::Parts m_parts;
    TaskbarEntry &m_taskbar;
    QPointer<TfrmSideBar> m_sideBar;
    bool m_closed = false;
};
