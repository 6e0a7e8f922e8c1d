#pragma once

#include <QLatin1String>
#include <QString>

// Every key of the settings store with its section, its type and its default: the one
// place where these names and defaults live. Read a setting with
// store.read(SettingKeys::ConfirmExit) and write it with store.write(SettingKeys::ConfirmExit, true).

// Whether a section and key, in any letter case, name this setting.
template <typename Setting>
bool NamesSetting(const Setting &setting, const QString &section, const QString &key)
{
    return section.compare(setting.section, Qt::CaseInsensitive) == 0
           && key.compare(setting.key, Qt::CaseInsensitive) == 0;
}

struct BoolSetting
{
    QLatin1String section;
    QLatin1String key;
    bool defaultValue;
};

struct IntegerSetting
{
    QLatin1String section;
    QLatin1String key;
    qint32 defaultValue;
};

struct StringSetting
{
    QLatin1String section;
    QLatin1String key;
    QLatin1String defaultValue;
};

// A comma text (CommaText.h) whose default is the empty list.
struct ListSetting
{
    QLatin1String section;
    QLatin1String key;
};

// A ticked-captions text (CommaText.h) whose default is the empty text (nothing ticked).
struct TickedSetting
{
    QLatin1String section;
    QLatin1String key;
};

// Keys whose default depends on the running program (the screen, the local data folder):
// the reader passes the default.
struct CallerIntegerSetting
{
    QLatin1String section;
    QLatin1String key;
};

struct CallerStringSetting
{
    QLatin1String section;
    QLatin1String key;
};

struct CallerListSetting
{
    QLatin1String section;
    QLatin1String key;
};

namespace SettingSections {
inline constexpr QLatin1String GeneralSettings{"General Settings"};
inline constexpr QLatin1String Email{"Email"};
inline constexpr QLatin1String ApplicationPosition{"Application Position"};
inline constexpr QLatin1String General{"General"};
} // namespace SettingSections

namespace SettingKeys {

using namespace Qt::Literals::StringLiterals;

// Section "General Settings".
inline constexpr BoolSetting ClipboardAsSource{SettingSections::GeneralSettings, "ClipboardAsSource"_L1, true};
inline constexpr BoolSetting ShellAsSource{SettingSections::GeneralSettings, "ShellAsSource"_L1, false};
inline constexpr BoolSetting CopyText{SettingSections::GeneralSettings, "CopyText"_L1, true};
inline constexpr BoolSetting CopyEmails{SettingSections::GeneralSettings, "CopyEmails"_L1, true};
inline constexpr BoolSetting CopyURLs{SettingSections::GeneralSettings, "CopyURLs"_L1, true};
inline constexpr BoolSetting CopyHTML{SettingSections::GeneralSettings, "CopyHTML"_L1, true};
// 0 the HTML item only, 1 the plain text only, 2 both.
inline constexpr IntegerSetting HTMLStore{SettingSections::GeneralSettings, "HTMLStore"_L1, 0};
inline constexpr BoolSetting CopyRTF{SettingSections::GeneralSettings, "CopyRTF"_L1, true};
inline constexpr BoolSetting CopyGraphics{SettingSections::GeneralSettings, "CopyGraphics"_L1, true};
// How a picture item is copied back: 0 ask, 1 image, 2 file.
inline constexpr IntegerSetting GraphicsStore{SettingSections::GeneralSettings, "GraphicsStore"_L1, 0};
inline constexpr BoolSetting CopyFiles{SettingSections::GeneralSettings, "CopyFiles"_L1, true};
inline constexpr BoolSetting CopyFolders{SettingSections::GeneralSettings, "CopyFolders"_L1, true};
inline constexpr IntegerSetting FileSize{SettingSections::GeneralSettings, "FileSize"_L1, 0};     // KB, 0 no limit
inline constexpr IntegerSetting FolderSize{SettingSections::GeneralSettings, "FolderSize"_L1, 0}; // KB, 0 no limit
inline constexpr IntegerSetting WarnLimit{SettingSections::GeneralSettings, "WarnLimit"_L1, 10};  // MB
inline constexpr IntegerSetting ClippedTextSize{SettingSections::GeneralSettings, "ClippedTextSize"_L1, 10};
inline constexpr ListSetting AppsNotToStore{SettingSections::GeneralSettings, "AppsNotToStore"_L1};
inline constexpr BoolSetting PlaySound{SettingSections::GeneralSettings, "PlaySound"_L1, false};
inline constexpr StringSetting SoundFile{SettingSections::GeneralSettings, "SoundFile"_L1, ""_L1};
// 0 copy to clipboard, 1 open/edit content.
inline constexpr IntegerSetting DoubleClickOption{SettingSections::GeneralSettings, "DoubleClickOption"_L1, 0};
inline constexpr IntegerSetting LimitItems{SettingSections::GeneralSettings, "LimitItems"_L1, 0};
inline constexpr IntegerSetting LimitKB{SettingSections::GeneralSettings, "LimitKB"_L1, 0};
inline constexpr IntegerSetting OlderThanDays{SettingSections::GeneralSettings, "OlderThanDays"_L1, 0};
inline constexpr IntegerSetting FileVersionsToKeep{SettingSections::GeneralSettings, "FileVersionsToKeep"_L1, 1};
inline constexpr BoolSetting Aero{SettingSections::GeneralSettings, "Aero"_L1, true};
inline constexpr StringSetting UserName{SettingSections::GeneralSettings, "UserName"_L1, ""_L1};
// 0 panes side by side, 1 one above the other.
inline constexpr IntegerSetting Layout{SettingSections::GeneralSettings, "Layout"_L1, 0};
inline constexpr BoolSetting ZipFolder{SettingSections::GeneralSettings, "ZipFolder"_L1, false};
// Default: one item, the local data folder.
inline constexpr CallerListSetting WorkingFolders{SettingSections::GeneralSettings, "WorkingFolders"_L1};
// Default: the local data folder. Lives only in the local settings file.
inline constexpr CallerStringSetting CurrentWorkingFolder{SettingSections::GeneralSettings, "CurrentWorkingFolder"_L1};
inline constexpr StringSetting Language{SettingSections::GeneralSettings, "Language"_L1, "English"_L1};
// modifier "+" modifier "+" key; "++" means no hot key.
inline constexpr StringSetting HotKey{SettingSections::GeneralSettings, "HotKey"_L1, "++"_L1};
inline constexpr BoolSetting LastUsed{SettingSections::GeneralSettings, "LastUsed"_L1, true};
inline constexpr BoolSetting MostUsed{SettingSections::GeneralSettings, "MostUsed"_L1, true};
inline constexpr BoolSetting Favorites{SettingSections::GeneralSettings, "Favorites"_L1, true};
inline constexpr IntegerSetting LastUsedCount{SettingSections::GeneralSettings, "LastUsedCount"_L1, 10};
inline constexpr IntegerSetting MostUsedCount{SettingSections::GeneralSettings, "MostUsedCount"_L1, 10};
inline constexpr StringSetting DateFormat{SettingSections::GeneralSettings, "DateFormat"_L1, "dd/mm/yyyy"_L1};
inline constexpr StringSetting TimeFormat{SettingSections::GeneralSettings, "TimeFormat"_L1, "hh:nn"_L1};
inline constexpr BoolSetting StartWizard{SettingSections::GeneralSettings, "StartWizard"_L1, true};
inline constexpr BoolSetting StartMinimize{SettingSections::GeneralSettings, "StartMinimize"_L1, false};
inline constexpr BoolSetting ConfirmExit{SettingSections::GeneralSettings, "ConfirmExit"_L1, false};
inline constexpr BoolSetting ShowSidebar{SettingSections::GeneralSettings, "ShowSidebar"_L1, false};
inline constexpr BoolSetting MinimizeX{SettingSections::GeneralSettings, "MinimizeX"_L1, false};
inline constexpr IntegerSetting SidebarTransparency{SettingSections::GeneralSettings, "SidebarTransparency"_L1, 200};
inline constexpr BoolSetting SidebarShowIcons{SettingSections::GeneralSettings, "SidebarShowIcons"_L1, true};
inline constexpr BoolSetting ShowTaskbarEntry{SettingSections::GeneralSettings, "ShowTaskbarEntry"_L1, false};
inline constexpr BoolSetting ShowProgressPopup{SettingSections::GeneralSettings, "ShowProgressPopup"_L1, true};
inline constexpr BoolSetting ConfirmDelete{SettingSections::GeneralSettings, "ConfirmDelete"_L1, true};
// Empty: the settings dialog offers its built-in extensions, all ticked.
inline constexpr ListSetting ExtensionsList{SettingSections::GeneralSettings, "ExtensionsList"_L1};
// Empty: watched-folder capture uses its built-in extensions.
inline constexpr TickedSetting SelectedExtensions{SettingSections::GeneralSettings, "SelectedExtensions"_L1};
inline constexpr ListSetting FoldersList{SettingSections::GeneralSettings, "FoldersList"_L1};
// Empty: every watched folder is accepted.
inline constexpr TickedSetting SelectedFolders{SettingSections::GeneralSettings, "SelectedFolders"_L1};
inline constexpr BoolSetting CheckVersionStartup{SettingSections::GeneralSettings, "CheckVersionStartup"_L1, false};
inline constexpr BoolSetting QuillonActive{SettingSections::GeneralSettings, "QuillonActive"_L1, true};
// 1 the "Research" view, 2 the "Default" view.
inline constexpr IntegerSetting ActiveLevel{SettingSections::GeneralSettings, "ActiveLevel"_L1, 2};
inline constexpr IntegerSetting MainSplitterVertical{SettingSections::GeneralSettings, "Main Splitter Vertical"_L1,
                                                     450};
inline constexpr IntegerSetting MainSplitterHorizontal{SettingSections::GeneralSettings, "Main Splitter Horizontal"_L1,
                                                       450};
inline constexpr ListSetting Groups{SettingSections::GeneralSettings, "Groups"_L1};
// Default: screen width minus side bar width minus 100.
inline constexpr CallerIntegerSetting SidebarLocation{SettingSections::GeneralSettings, "SidebarLocation"_L1};
// Protected in the file; empty means not logged in.
inline constexpr StringSetting AccessToken{SettingSections::GeneralSettings, "AccessToken"_L1, ""_L1};
inline constexpr StringSetting AccessTokenExpiration{SettingSections::GeneralSettings, "AccessTokenExpiration"_L1,
                                                     ""_L1};

// Section "Email".
// The dialog shows an empty Name by default; mail sending uses DefaultSenderName when
// the key is missing (a present empty Name stays empty).
inline constexpr StringSetting Name{SettingSections::Email, "Name"_L1, ""_L1};
inline constexpr QLatin1String DefaultSenderName{"Sent By Tucklo"};
inline constexpr StringSetting Email{SettingSections::Email, "Email"_L1, ""_L1};
// Protected in the file.
inline constexpr StringSetting Pass{SettingSections::Email, "Pass"_L1, ""_L1};
inline constexpr StringSetting Server{SettingSections::Email, "Server"_L1, ""_L1};
inline constexpr IntegerSetting Port{SettingSections::Email, "Port"_L1, 25};
inline constexpr BoolSetting SSL{SettingSections::Email, "SSL"_L1, false};

// Section "Application Position", written when the main window closes.
inline constexpr BoolSetting Maximized{SettingSections::ApplicationPosition, "Maximized"_L1, false};
inline constexpr IntegerSetting Height{SettingSections::ApplicationPosition, "Height"_L1, 720};
inline constexpr IntegerSetting Width{SettingSections::ApplicationPosition, "Width"_L1, 1000};
// Default: the window centred on the screen.
inline constexpr CallerIntegerSetting Left{SettingSections::ApplicationPosition, "Left"_L1};
inline constexpr CallerIntegerSetting Top{SettingSections::ApplicationPosition, "Top"_L1};

// Section "General".
inline constexpr BoolSetting FAQAdded{SettingSections::General, "FAQAdded"_L1, false};

} // namespace SettingKeys

// True for the two secrets held in protected form in the settings file: Pass in "Email"
// and AccessToken in "General Settings" (compared without regard to case).
bool isSecretSetting(const QString &section, const QString &key);
