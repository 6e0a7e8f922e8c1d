/*
 * Copies the folders, three settings and the progress notice pointer into a fresh context. The
 * delay, web engine and focus fields keep their defaults until a caller sets them.
 */
#include "PreviewContext.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

PreviewContext MakePreviewContext(const SettingsStore &settings, const DataFolders &folders, ProgressNotice *progress)
{
    PreviewContext context;
    context.folders = folders;
    context.zipFolder = settings.read(SettingKeys::ZipFolder);
    context.clippedTextSize = settings.read(SettingKeys::ClippedTextSize);
    context.showProgress = settings.read(SettingKeys::ShowProgressPopup);
    context.progress = progress;
    return context;
}
