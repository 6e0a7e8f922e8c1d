#pragma once

#include "SettingBindings.h"

#include <QWidget>

class QLabel;
class QSpinBox;
class SettingsStore;

// One page of the settings dialog: it loads its keys when the dialog opens and writes them
// back on OK. Keys with more to them than a value (lists, files) are handled by the page
// itself around its bindings.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(const QString &title, QWidget *parent = nullptr);

    QString title() const { return windowTitle(); }

    virtual void load(const SettingsStore &settings) { m_bindings.load(settings); }
    virtual void save(SettingsStore &settings) { m_bindings.save(settings); }

protected:
    SettingBindings &bindings() { return m_bindings; }

private:
    SettingBindings m_bindings;
};

// Helpers for building pages: every control gets an object name, and a translated caption
// that also serves as its name for assistive technology.
namespace PageParts {

template <typename Control>
Control *named(Control *control, const char *objectName, const QString &accessibleName)
{
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

// A number field of a fixed width with its range and, when given, a unit after the number.
QSpinBox *numberField(const char *objectName, const QString &accessibleName, int minimum, int maximum,
                      const char *unit = nullptr);

// A label for a control: it names the control and moves the focus there on its mnemonic.
QLabel *captionFor(const QString &caption, QWidget *control);
// The caption without a trailing ":" and blanks, as a name for assistive technology.
QString spokenCaption(const QString &caption);

} // namespace PageParts
