#pragma once

#include "preview/PreviewContext.h"

#include <QPointer>

class NoticePopup;

// The previews' progress pop-up: the main window's notice with a busy bar. It stays while
// any preview is busy and shows the text of the latest step; a time-out closes it in any
// case, so a step that never reports its end cannot leave it standing.
class BusyNotice : public ProgressNotice
{
public:
    static constexpr int MaxShownMs = 60000;

    explicit BusyNotice(NoticePopup *popup) : m_popup(popup) {}

    void showBusy(const QString &text) override;
    void closeBusy() override;
    int openSteps() const { return m_open; }

private:
    QPointer<NoticePopup> m_popup;
    int m_open = 0;
};
