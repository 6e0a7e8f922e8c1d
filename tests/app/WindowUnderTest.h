#pragma once

#include "app/DesktopServices.h"
#include "app/HistorySession.h"
#include "app/TfrmMain.h"

#include <memory>

// The history session and the main window over it, put together as main() does and taken
// apart in the reverse order. It stands for the window: window->views(), *window.
class WindowUnderTest
{
public:
    WindowUnderTest() = default;
    WindowUnderTest(const QString &programFolder, const DesktopServices &services)
        : m_session(std::make_unique<HistorySession>(programFolder, services)),
          m_window(std::make_unique<TfrmMain>(*m_session, services))
    {
    }
    WindowUnderTest(WindowUnderTest &&) = default;
    WindowUnderTest &operator=(WindowUnderTest &&other)
    {
        reset();
        m_session = std::move(other.m_session);
        m_window = std::move(other.m_window);
        return *this;
    }
    ~WindowUnderTest() { reset(); }

    TfrmMain *operator->() const { return m_window.get(); }
    TfrmMain &operator*() const { return *m_window; }
    TfrmMain *get() const { return m_window.get(); }

    void reset()
    {
        m_window.reset();
        m_session.reset();
    }

private:
    std::unique_ptr<HistorySession> m_session;
    std::unique_ptr<TfrmMain> m_window;
};
