#pragma once

class Clipboard;
class Clock;
class DataProtector;
class DesktopNotifier;
class DesktopLauncher;
class DialogParent;
class FileTypeIcons;
class GlobalHotKey;
class KeyboardPaste;
class Prompter;
class SaveLocationChooser;
class ShellChangeSource;
class SourceApplications;
class TaskbarEntry;
class WindowGlass;
class WindowStacking;

// Everything the program asks of the desktop it runs on. main() builds the real back ends
// once (makeLinuxDesktopServices); tests hand in fakes. The history session and the windows
// keep these references, so whoever built them keeps them alive for as long.
struct DesktopServices
{
    Clipboard &clipboard;
    SourceApplications &sources; // which program owns the clipboard, which window is in front
    WindowStacking &windowStacking;
    TaskbarEntry &taskbarEntry;
    DesktopLauncher &launcher;    // opening files and addresses, default applications
    DataProtector &dataProtector; // protected values of the settings file
    FileTypeIcons &fileTypeIcons;
    Prompter &prompter;
    SaveLocationChooser &saveLocations;
    Clock &clock;
    DialogParent &dialogParent;
    GlobalHotKey &hotKey;            // the key that opens the quick menu from anywhere
    KeyboardPaste &keyboardPaste;    // Ctrl+V into the window the user was typing in
    WindowGlass &windowGlass;        // see-through parts where the desktop composites
    ShellChangeSource &shellChanges; // files and folders created, saved, renamed
    DesktopNotifier &notifier;       // passing notices in the desktop's notification area
};
