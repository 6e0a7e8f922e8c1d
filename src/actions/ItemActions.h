#pragma once

#include "ItemCopyBack.h"
#include "ItemOpener.h"
#include "ItemSaveAs.h"

#include <QObject>
#include <memory>

class DesktopLauncher;
class ItemTable;
class ItemViews;
class PreviewPane;
class Prompter;
class SaveLocationChooser;
class SettingsStore;
class TopStrip;
struct NavigationActions;

// The item commands of the main window: "Copy To Clipboard", "Open/Edit" with
// "Save changes", and "Save Item As...", from the navigation pane (and so the item menu)
// and from a double-click on an item. Each acts on the focused item and reports in the
// status label or a message.
class LongStepRunner;

class ItemActions : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        ItemCopyBack::Context copyBack;
        const NavigationActions &navigation;
        ItemViews &views;
        PreviewPane &preview;
        TopStrip &topStrip;
        DesktopLauncher &launcher;
        SaveLocationChooser *saveLocations = nullptr; // the file dialogs when null
        LongStepRunner *longSteps = nullptr;          // unpacking and copying run in place when null
    };

    ItemActions(const Parts &parts, QObject *parent = nullptr);
    ~ItemActions() override;

    // Copies an item back as the hot-key menu will (quickMenuMark) or as the window does.
    // Errors are returned as TuckloError.
    CopyBackResult copyToClipboard(qint64 id, bool quickMenuMark);

    // The handlers of the navigation entries, on the focused item.
    void CopyFocusedToClipboard();
    void OpenFocused();
    void SaveFocusedAs();
    // DoubleClickOption: 0 copies, 1 opens, anything else does nothing.
    void ItemDoubleClicked(qint64 id);
    // Whether "Open/Edit" can act on the item.
    bool canOpen(qint64 id) const;
    // "Open/Edit" on an item that need not be the focused one (the side bar's double-click).
    // A text is edited in the preview, which must show that item already: otherwise it is
    // rebuilt for the focused one.
    void openItem(qint64 id);

    ItemCopyBack &copyBack() { return m_copyBack; }

private:
    void copyItem(qint64 id);
    void copyCaption(qint64 id);
    void saveEditedText(qint64 id, const QString &text);
    void setStatus(const QString &text);
    void report(const QString &message);

    Parts m_parts;
    ItemCopyBack m_copyBack;
    ItemOpener m_opener;
    std::unique_ptr<SaveLocationChooser> m_ownSaveLocations;
    std::unique_ptr<ItemSaveAs> m_saveAs;
};
