#pragma once

#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <utility>

// Writes a settings file into the settings folder with these "General Settings" values;
// with helpItemAdded the program finds the help item added already, so the history holds
// only what is put in.
inline void writeSettingsInto(const QString &settingsFolder, const QList<std::pair<QString, QString>> &generalSettings,
                              bool helpItemAdded = false)
{
    SettingsStore store;
    if (helpItemAdded)
        store.writeString(QStringLiteral("General"), QStringLiteral("FAQAdded"), QStringLiteral("1"));
    for (const auto &[key, value] : generalSettings)
        store.writeString(QStringLiteral("General Settings"), key, value);
    QDir().mkpath(settingsFolder);
    WriteSettingsFile(store.dumpContents(), settingsFolder + QStringLiteral("QuillonSettings.stm"));
}

// A portable installation in a temporary folder: the program folder with its own "data/"
// folder, where the program keeps its settings and items, and the settings file it reads
// at its start.
class PortableInstall
{
public:
    PortableInstall() { QDir().mkpath(dataFolder()); }

    QString programFolder() const { return m_folder.path() + QLatin1Char('/'); }
    QString dataFolder() const { return programFolder() + QStringLiteral("data/"); }
    QString settingsFolder() const { return dataFolder() + QStringLiteral("QuillonSettings/"); }

    // The installation's own settings file, as writeSettingsInto writes it.
    void writeSettings(const QList<std::pair<QString, QString>> &generalSettings, bool helpItemAdded = false) const
    {
        writeSettingsInto(settingsFolder(), generalSettings, helpItemAdded);
    }

    // The settings file as the program left it.
    SettingsStore savedSettings() const
    {
        QStringList lines;
        LoadSettingsFile(settingsFolder() + QStringLiteral("QuillonSettings.stm"), lines);
        SettingsStore store;
        store.replaceContents(lines);
        return store;
    }

private:
    QTemporaryDir m_folder;
};
