/*
 * Holds the base of the dialog's pages and the helpers that build their controls. The helpers keep
 * the visible caption and the name for assistive technology in step: captionFor derives the name
 * from the translated caption unless the control already has one.
 */
#include "SettingsPage.h"

#include "common/Translate.h"

#include <QLabel>
#include <QSpinBox>

SettingsPage::SettingsPage(const QString &title, QWidget *parent) : QWidget(parent)
{
    // Kept as the page's window title, where translating the dialog finds it.
    setWindowTitle(title);
    setAccessibleName(title);
}

namespace PageParts {

QString spokenCaption(const QString &caption)
{
    QString text = caption.trimmed();
    // Blanks go first so that a colon before them is found: "Layout: " becomes "Layout". The last
    // trim removes blanks that stood before the colon.
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.remove(QLatin1Char('&')).trimmed();
}

QSpinBox *numberField(const char *objectName, const QString &accessibleName, int minimum, int maximum, const char *unit)
{
    auto *field = named(new QSpinBox, objectName, accessibleName);
    field->setRange(minimum, maximum);
    if (unit)
        field->setSuffix(QLatin1Char(' ') + TranslateText(QLatin1String(unit)));
    field->setAccelerated(true);
    // The width is measured on nine digits with a unit, so fields with and without a unit line up.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("999999999 days")) + 40);
    return field;
}

QLabel *captionFor(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(TranslateText(caption));
    label->setBuddy(control);
    // A name set earlier through named wins over the caption.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(spokenCaption(label->text()));
    return label;
}

} // namespace PageParts
