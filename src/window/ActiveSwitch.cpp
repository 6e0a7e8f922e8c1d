/*
 * Both controls' signals lead to setByUser, which changes the state through show and then stores,
 * saves and announces it. loadFromSettings goes through show too and announces, but stores
 * nothing.
 */
#include "ActiveSwitch.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>

ActiveSwitch::ActiveSwitch(QCheckBox *box, QAction *menuEntry, SettingsStore &settings,
                           std::function<bool()> saveSettings, QObject *parent)
    : QObject(parent), m_box(box), m_menuEntry(menuEntry), m_settings(settings), m_saveSettings(std::move(saveSettings))
{
    m_menuEntry->setCheckable(true);
    // toggled, not clicked: assistive tools turn the box over without clicking it. The
    // program's own changes are made with the box's signals blocked.
    connect(m_box, &QCheckBox::toggled, this, &ActiveSwitch::setByUser);
    // triggered is not emitted by setChecked, and it carries the state the entry has after
    // flipping.
    connect(m_menuEntry, &QAction::triggered, this, &ActiveSwitch::setByUser);
}

void ActiveSwitch::loadFromSettings()
{
    show(m_settings.read(SettingKeys::QuillonActive));
    emit changed(m_active);
}

void ActiveSwitch::setByUser(bool active)
{
    show(active);
    m_settings.write(SettingKeys::QuillonActive, active);
    if (m_saveSettings)
        m_saveSettings();
    // Told last, so that listeners find isActive and the stored setting already changed.
    emit changed(active);
}

void ActiveSwitch::show(bool active)
{
    m_active = active;
    // Without this, a change from the menu entry would run setByUser a second time through the
    // box's toggled.
    const QSignalBlocker boxBlocker(m_box);
    const QSignalBlocker entryBlocker(m_menuEntry);
    m_box->setChecked(active);
    m_menuEntry->setChecked(active);
}
