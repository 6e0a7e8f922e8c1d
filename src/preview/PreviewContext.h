#pragma once

#include "store/DataFolders.h"

#include <QString>

class SettingsStore;

// Where a preview shows that a long step is under way: the main window's progress pop-up.
// Several previews may be busy at once; the notice stays until every one has closed it.
class ProgressNotice
{
public:
    virtual ~ProgressNotice() = default;
    virtual void showBusy(const QString &text) = 0;
    virtual void closeBusy() = 0;
};

// What a preview needs to know besides the item.
struct PreviewContext
{
    // A step that ends sooner than this shows no pop-up; most steps do.
    static constexpr int DefaultProgressDelayMs = 400;

    DataFolders folders;
    bool zipFolder = false;    // stored copies are kept as ZIP archives
    int clippedTextSize = 10;  // point size of the text view
    bool showProgress = false; // the user wants the progress pop-up during long steps
    ProgressNotice *progress = nullptr;
    int progressDelayMs = DefaultProgressDelayMs;
    // Web sites and HTML items are shown by the web engine when the program has one;
    // otherwise, or when this is off, by the simple page view.
    bool webEngine = true;
    // The user focused the item in the shown window. Only then does the main preview load
    // a link item's web site; otherwise it shows the address, so that a capture or a
    // refresh never sends a request behind the user's back. A detached preview always
    // loads it: the user opened that window.
    bool userFocused = false;
};

// The context as the settings stand now (they are read at the moment of use).
PreviewContext MakePreviewContext(const SettingsStore &settings, const DataFolders &folders, ProgressNotice *progress);
