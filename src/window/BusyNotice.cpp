/*
 * Counts showBusy calls against closeBusy calls and closes the pop-up when none is left open.
 */
#include "BusyNotice.h"

#include "NoticePopup.h"

void BusyNotice::showBusy(const QString &text)
{
    ++m_open;
    if (m_popup)
        m_popup->showBusyNotice(text, MaxShownMs);
}

void BusyNotice::closeBusy()
{
    if (m_open > 0)
        --m_open;
    if (m_open == 0 && m_popup)
        m_popup->closeNotice();
}
