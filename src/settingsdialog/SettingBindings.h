#pragma once

#include "settings/SettingsKeys.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class SettingsStore;

// Ties each control of a settings page to its key: load puts every key's value, or its
// default, into its control; save writes every control back.
class SettingBindings
{
public:
    void bind(QCheckBox *box, const BoolSetting &setting);
    void bind(QSpinBox *field, const IntegerSetting &setting);
    void bind(QLineEdit *field, const StringSetting &setting);
    // A list of fixed entries whose index is the value.
    void bindIndex(QComboBox *list, const IntegerSetting &setting);
    // A list whose entry text is the value; a stored text that is no entry is offered too,
    // so that OK keeps it.
    void bindText(QComboBox *list, const StringSetting &setting);

    void load(const SettingsStore &settings) const;
    void save(SettingsStore &settings) const;

private:
    struct Binding
    {
        std::function<void(const SettingsStore &)> load;
        std::function<void(SettingsStore &)> save;
    };
    std::vector<Binding> m_bindings;
};
