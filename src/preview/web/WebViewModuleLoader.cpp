/*
 * Finds the web viewer module, loads it once and keeps its entry point for later callers. All
 * functions share the one LoaderState, made at first use; useFile() replaces it whole, which also
 * makes the next entryPoint() call try again.
 */
#include "WebViewModuleLoader.h"

#include "common/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

struct LoaderState
{
    QString chosenFile;
    bool tried = false;
    WebViewModule::Make entryPoint = nullptr;
};

LoaderState &state()
{
    static LoaderState loader;
    return loader;
}

QString moduleFile()
{
    if (!state().chosenFile.isEmpty())
        return state().chosenFile;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString inLibraryFolder = QDir::cleanPath(programFolder.filePath(
        QStringLiteral(TUCKLO_WEBVIEW_MODULE_FOLDER "/") + QLatin1String(WebViewModule::FileName)));
    const QString besideProgram = programFolder.filePath(QLatin1String(WebViewModule::FileName));
    // The library folder wins when both files exist. When neither does, its path is still
    // returned, and the load then fails on it.
    if (!QFileInfo::exists(inLibraryFolder) && QFileInfo::exists(besideProgram))
        return besideProgram;
    return inLibraryFolder;
}

} // namespace

WebViewModule::Make WebViewModuleLoader::entryPoint()
{
    LoaderState &loader = state();
    if (loader.tried)
        return loader.entryPoint;
    // Set before the outcome is known, so a failed load is remembered too: later calls return
    // nullptr without another attempt or warning.
    loader.tried = true;
    // The library stays loaded when this goes: the views made by it live on.
    QLibrary library(moduleFile());
    loader.entryPoint = reinterpret_cast<WebViewModule::Make>(library.resolve(WebViewModule::EntryPoint));
    if (!loader.entryPoint)
        qCWarning(lcPreview).noquote() << "The web viewer module could not be loaded; web pages are shown in the"
                                       << "simple page view:" << library.errorString();
    return loader.entryPoint;
}

void WebViewModuleLoader::useFile(const QString &file)
{
    state() = LoaderState{file};
}
