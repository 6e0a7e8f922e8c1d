/*
 * Supplies the two messages of an empty item view and draws whichever one the caller passes in.
 */
#include "EmptyListText.h"

#include "common/Translate.h"

#include <QPainter>
#include <QWidget>

namespace EmptyListText {

QString forEmptyHistory(const QString &hotKeyText)
{
    QString text = TranslateText(QStringLiteral("Copy anything: it appears here."));
    // Without a hot key the second line is left out, since it would have no key to name.
    if (!hotKeyText.isEmpty())
        text += QLatin1Char('\n')
            + TranslateText(QStringLiteral("Press %1 anywhere to paste it back from the quick menu.")).arg(hotKeyText);
    return text;
}

QString forNoMatch()
{
    return TranslateText(QStringLiteral("No item matches the search or the column filters."));
}

void paint(QWidget *viewport, const QString &text)
{
    // Qt lets a painter work on a widget only during its paint event, so call this from there.
    QPainter painter(viewport);
    painter.setPen(viewport->palette().color(QPalette::PlaceholderText));
    const QRect area = viewport->rect().adjusted(24, 24, -24, -24);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

} // namespace EmptyListText
