#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The progress pop-up: a small translucent notice near the corner of the screen, titled
// "Tucklo", that shows a line of text for a while or until it is closed.
class NoticePopup : public QWidget
{
    Q_OBJECT

public:
    explicit NoticePopup(QWidget *parent = nullptr);

    // displayMs 0 keeps the notice until closeNotice().
    void showNotice(const QString &text, int displayMs);
    // The same with a busy bar under the text, for a step of unknown length.
    void showBusyNotice(const QString &text, int displayMs);
    void closeNotice();
    QString text() const;
    bool showsBusyBar() const;

private:
    void showText(const QString &text, int displayMs);

    QLabel *m_caption;
    QLabel *m_text;
    QProgressBar *m_busy;
    QTimer *m_timer;
};
