#pragma once

#include <QTextBrowser>

// A read-only page view that loads nothing by itself: images, style sheets and other
// resources a page names are never fetched or read from disk, and clicked links are only
// reported, so showing an item cannot reach the network or the user's files.
class PreviewBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit PreviewBrowser(QWidget *parent = nullptr);

    // The addresses of resources the shown pages asked for and did not get.
    const QList<QUrl> &refusedResources() const { return m_refused; }
    void clearPage();

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    void linkClicked(const QUrl &url);

private:
    QList<QUrl> m_refused;
};
