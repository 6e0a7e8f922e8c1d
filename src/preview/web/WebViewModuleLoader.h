#pragma once

#include "WebViewModule.h"

#include <QString>

// Loads the web viewer module at the first call and hands out its entry point. The module
// lies in the program's library folder, found from the executable's folder by the same
// relative path in the build tree and in an installed program, or beside the executable
// in a copy that keeps everything in one folder.
class WebViewModuleLoader
{
public:
    // nullptr when the module is missing or refused; the reason is logged once.
    static WebViewModule::Make entryPoint();

    // Loads this file at the next call instead of looking in the usual places (tests);
    // an empty name goes back to them.
    static void useFile(const QString &file);
};
