#include "PreviewBrowser.h"

#include <QImage>
#include <QTextDocument>

PreviewBrowser::PreviewBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAccessibleName(QStringLiteral("Preview"));
    connect(this, &QTextBrowser::anchorClicked, this, &PreviewBrowser::linkClicked);
}

void PreviewBrowser::clearPage()
{
    clear();
    m_refused.clear();
}

QVariant PreviewBrowser::loadResource(int type, const QUrl &name)
{
    m_refused << name;
    // Something rather than nothing: given no value or an empty picture, the document
    // reads a local file of that name itself.
    if (type == QTextDocument::ImageResource) {
        QImage placeholder(1, 1, QImage::Format_ARGB32);
        placeholder.fill(Qt::transparent);
        return placeholder;
    }
    return QByteArray();
}
