#pragma once

#include <QString>

class QWidget;

// What an empty item view says in its middle: how to fill an empty history, or that the
// search or the filters leave nothing.
namespace EmptyListText {

QString forEmptyHistory(const QString &hotKeyText);
QString forNoMatch();
// Paints the text, centred and wrapped, in the placeholder colour of the widget.
void paint(QWidget *viewport, const QString &text);

} // namespace EmptyListText
