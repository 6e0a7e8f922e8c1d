#pragma once

#include "capture/StoredCopiesZipping.h"
#include "platform/InternetConnection.h"
#include "settings/ShippedTranslations.h"

#include <QString>

#include <functional>

class CaptureSound;
class DataCheckJob;
class DataImportJob;
class ZipConversionRunner;
class Prompter;
class SettingsStore;
struct DataFolders;

// What the settings dialog works with: the settings store and how to save it, the
// program's folders, and the few things it asks of the program and the desktop.
struct SettingsDialogContext
{
    SettingsStore &settings;
    std::function<bool()> saveSettings;
    const DataFolders &folders;
    QString programPath; // the running executable, for start at log-in and the desktop link
    Prompter &prompter;
    CaptureSound &sound;
    std::function<void(bool)> setAero; // the main window's glass strip
    std::function<bool()> internetConnected = IsInternetConnected;
    QString shippedTranslations = ShippedTranslations::folder();
    // "Check Data" and "Import Data" of the history in use; without them their buttons stay
    // disabled.
    DataCheckJob *dataCheck = nullptr;
    DataImportJob *dataImport = nullptr;
    // Converts the stored copies of the data folder in use through the runner, the capture
    // paused meanwhile; unset, the dialog converts them itself.
    std::function<ZipConversionOutcome(StorageForm, ZipConversionRunner &)> convertStoredCopies = {};
};
