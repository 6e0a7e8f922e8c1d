#include "SettingsPage.h"

#include "common/Translate.h"

#include <QLabel>

SettingsPage::SettingsPage(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setAccessibleName(title);
}

namespace PageParts {

QString spokenCaption(const QString &caption)
{
    QString text = caption.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.remove(QLatin1Char('&')).trimmed();
}

QLabel *captionFor(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(TranslateText(caption));
    label->setBuddy(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(spokenCaption(label->text()));
    return label;
}

} // namespace PageParts
