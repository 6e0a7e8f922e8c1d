/*
 * Makes, refills and removes the single side bar. Each request to show it deletes the old one
 * first, and after close() no new one is made, whatever the setting says.
 */
#include "SidebarHost.h"

#include "platform/TaskbarEntry.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

SidebarHost::SidebarHost(TfrmSideBar::Parts parts, TaskbarEntry &taskbar)
    : m_parts(std::move(parts)), m_taskbar(taskbar)
{
}

SidebarHost::~SidebarHost()
{
    removeSideBar();
}

void SidebarHost::ShowSidebarIfWanted()
{
    removeSideBar();
    if (m_closed || !m_parts.settings.read(SettingKeys::ShowSidebar))
        return;
    m_sideBar = new TfrmSideBar(m_parts);
    // Asking for winId() creates the native window, so its taskbar entry can be dealt with before
    // the window is first shown.
    m_taskbar.setShown(m_sideBar->winId(), false);
    m_sideBar->show();
    m_sideBar->RefreshSidebarLists();
}

void SidebarHost::RefreshSidebarLists()
{
    if (m_sideBar)
        m_sideBar->RefreshSidebarLists();
}

void SidebarHost::close()
{
    m_closed = true;
    removeSideBar();
}

void SidebarHost::removeSideBar()
{
    delete m_sideBar.data();
    m_sideBar = nullptr;
}
