#pragma once

#include <functional>

class CaptureViews;
class Clock;
class ContainerStore;
class ItemIcons;
class ItemTable;
class Prompter;
class SettingsStore;
class SourceApplications;
class UserNotices;
struct DataFolders;

// Everything a capture works with, owned by the main window. The folders are the
// window's own, so a switch of the data folder is seen at once.
struct CaptureContext
{
    ItemTable &table;
    SettingsStore &settings;
    const DataFolders &folders;
    ItemIcons &icons;
    Clock &clock;
    Prompter &prompter;
    SourceApplications &sources;
    CaptureViews &views;
    // Where the capture tells the user what it refused or could not do.
    UserNotices &notices;
    ContainerStore *containerStore = nullptr; // batches the deletions of the age limit
    // Writes the settings store to its file (the user is told when that fails).
    std::function<bool()> saveSettings = [] { return true; };
};
