#pragma once

#include <QWidget>

class QLabel;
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
    void closeNotice();
    QString text() const;

private:
    QLabel *m_caption;
    QLabel *m_text;
    QTimer *m_timer;
};
