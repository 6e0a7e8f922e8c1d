/*
 * Keeps a list of load and save function pairs, one for each control bound to a setting. The bind
 * methods differ in how a value is put into the control and taken out again; load and save then
 * just run through the list in the order of binding. A page therefore binds its controls once,
 * before its first load.
 */
#include "SettingBindings.h"

#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

void SettingBindings::bind(QCheckBox *box, const BoolSetting &setting)
{
    // The setting is captured by value, so the caller's object may go away. The control is
    // captured as a plain pointer and must live as long as load and save are called.
    m_bindings.push_back({[box, setting](const SettingsStore &settings) { box->setChecked(settings.read(setting)); },
                          [box, setting](SettingsStore &settings) { settings.write(setting, box->isChecked()); }});
}

void SettingBindings::bind(QSpinBox *field, const IntegerSetting &setting)
{
    // The range of the field has to be set before the first load: setValue clamps to it, and save
    // then writes the clamped number back.
    m_bindings.push_back({[field, setting](const SettingsStore &settings) { field->setValue(settings.read(setting)); },
                          [field, setting](SettingsStore &settings) { settings.write(setting, field->value()); }});
}

void SettingBindings::bind(QLineEdit *field, const StringSetting &setting)
{
    m_bindings.push_back({[field, setting](const SettingsStore &settings) { field->setText(settings.read(setting)); },
                          [field, setting](SettingsStore &settings) { settings.write(setting, field->text()); }});
}

void SettingBindings::bindIndex(QComboBox *list, const IntegerSetting &setting)
{
    m_bindings.push_back({[list, setting](const SettingsStore &settings) {
                              const int index = settings.read(setting);
                              // In a list of two entries a stored 2 selects nothing (-1), and
                              // saving then leaves the 2 in place. The entries must be in the list
                              // before load, since count decides what is valid.
                              list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
                          },
                          [list, setting](SettingsStore &settings) {
                              // An index the list could not show stays as it was stored.
                              if (list->currentIndex() >= 0)
                                  settings.write(setting, list->currentIndex());
                          }});
}

void SettingBindings::bindText(QComboBox *list, const StringSetting &setting)
{
    m_bindings.push_back({[list, setting](const SettingsStore &settings) {
                              const QString text = settings.read(setting);
                              // The match is exact and respects case. Loading the same text again
                              // finds the entry added the first time, so it does not appear twice.
                              if (list->findText(text) < 0)
                                  list->addItem(text);
                              list->setCurrentIndex(list->findText(text));
                          },
                          [list, setting](SettingsStore &settings) { settings.write(setting, list->currentText()); }});
}

void SettingBindings::load(const SettingsStore &settings) const
{
    for (const Binding &binding : m_bindings)
        binding.load(settings);
}

void SettingBindings::save(SettingsStore &settings) const
{
    // Were two controls bound to one key, the one bound later would decide the stored value.
    for (const Binding &binding : m_bindings)
        binding.save(settings);
}
