/*
 * Connects the main window's item commands to the classes that do the work. Signals from the
 * navigation actions, the views and the preview arrive here; the handlers find the item by its id,
 * call the copy back, the opener, the save or the edit, and turn the outcome into a status text or
 * a message. TuckloError is caught in the private handlers and in openItem() and SaveFocusedAs(),
 * while copyToClipboard() lets it pass to its caller. An id of 0 means that no item is focused.
 */
#include "ItemActions.h"

#include "EditedItemSave.h"
#include "FileDialogSaveLocations.h"
#include "history/ItemViews.h"
#include "window/NavigationActions.h"
#include "preview/PreviewPane.h"
#include "window/TopStrip.h"

#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemTable.h"

#include <QAction>
#include <QPointer>

namespace {
QString missingCopyText()
{
    return TranslateText(QStringLiteral("The item's stored copy is missing"));
}
} // namespace

ItemActions::ItemActions(const Parts &parts, QObject *parent)
    : QObject(parent), m_parts(parts), m_copyBack(parts.copyBack), m_opener(parts.copyBack.folders, parts.launcher)
{
    SaveLocationChooser *saveLocations = m_parts.saveLocations;
    if (!saveLocations) {
        // The chooser is held by a member declared before m_saveAs, so it is destroyed after the
        // object that was given a reference to it. Keep the two members in that order.
        m_ownSaveLocations = std::make_unique<FileDialogSaveLocations>(m_parts.views.window());
        saveLocations = m_ownSaveLocations.get();
    }
    m_saveAs = std::make_unique<ItemSaveAs>(m_parts.copyBack.folders, *saveLocations, m_parts.copyBack.prompter);
    // The three workers share one runner, which may be null.
    m_copyBack.setLongSteps(m_parts.longSteps);
    m_opener.setLongSteps(m_parts.longSteps);
    m_saveAs->setLongSteps(m_parts.longSteps);

    const NavigationActions &navigation = m_parts.navigation;
    connect(navigation.copyToClipboard, &QAction::triggered, this, &ItemActions::CopyFocusedToClipboard);
    connect(navigation.openEdit, &QAction::triggered, this, &ItemActions::OpenFocused);
    connect(navigation.saveItem, &QAction::triggered, this, &ItemActions::SaveFocusedAs);
    connect(&m_parts.views, &ItemViews::itemDoubleClicked, this, &ItemActions::ItemDoubleClicked);
    connect(&m_parts.views, &ItemViews::copyRequested, this, &ItemActions::CopyFocusedToClipboard);
    connect(&m_parts.views, &ItemViews::captionCopyRequested, this, &ItemActions::copyCaption);
    connect(&m_parts.preview, &PreviewPane::editedTextSaved, this, &ItemActions::saveEditedText);
}

// Defined here, where the types held by the unique pointers are complete.
ItemActions::~ItemActions() = default;

CopyBackResult ItemActions::copyToClipboard(qint64 id, bool quickMenuMark)
{
    // Unlike copyItem(), this neither rebuilds the preview nor tells the user anything; the caller
    // gets the result and deals with it.
    return m_copyBack.CopyItemToClipboard(id, quickMenuMark);
}

void ItemActions::CopyFocusedToClipboard()
{
    // The id is fixed now and captured by the queued call, so a change of focus before that call
    // runs does not change which item is copied.
    const qint64 id = m_parts.views.focusedId();
    if (!id)
        return;
    // The picture question is a dialog of its own: the command returns before it opens,
    // so whoever triggered the command (a screen reader's action) is not held until the
    // question is answered.
    if (m_copyBack.AsksPictureOrFile(id))
        QMetaObject::invokeMethod(
            this, [this, id] { copyItem(id); }, Qt::QueuedConnection);
    else
        copyItem(id);
}

void ItemActions::OpenFocused()
{
    if (const qint64 id = m_parts.views.focusedId())
        openItem(id);
}

void ItemActions::ItemDoubleClicked(qint64 id)
{
    switch (m_parts.copyBack.settings.read(SettingKeys::DoubleClickOption)) {
    case 0:
        copyItem(id);
        break;
    case 1:
        openItem(id);
        break;
    default:
        break;
    }
}

void ItemActions::copyItem(qint64 id)
{
    // The preview is rebuilt first, as it shows what goes back to the clipboard.
    m_parts.views.RefreshPreview();
    try {
        const CopyBackResult result = m_copyBack.CopyItemToClipboard(id, false);
        // A cancelled question and an item that is no longer in the table pass without a message.
        if (result.outcome == CopyBackResult::Outcome::NoStoredCopy)
            setStatus(TranslateText(QStringLiteral("The item's stored copy is missing; nothing was copied")));
    } catch (const TuckloError &error) {
        report(error.message());
    }
}

void ItemActions::copyCaption(qint64 id)
{
    try {
        m_copyBack.CopyCaption(id);
    } catch (const TuckloError &error) {
        report(error.message());
    }
}

void ItemActions::openItem(qint64 id)
{
    const ItemRecord *found = m_parts.copyBack.table.findById(id);
    if (!found)
        return;
    // Work goes on with a copy of the record: events can be handled while an item is unpacked, and
    // the table may change meanwhile, which could leave the pointer stale.
    const ItemRecord item = *found;
    PreviewPane &preview = m_parts.preview;
    OpenResult result;
    try {
        // The desktop may answer later; this object may be gone by then.
        const QPointer<ItemActions> self(this);
        result = m_opener.OpenContent(
            item, m_parts.copyBack.settings.read(SettingKeys::ZipFolder), [self](const QString &target) {
                if (self)
                    self->report(TranslateText(QStringLiteral("No application could be started to open"))
                                 + QStringLiteral(" ") + target);
            });
    } catch (const TuckloError &error) {
        report(error.message());
        return;
    }
    switch (result.outcome) {
    case OpenResult::Outcome::EditInPlace:
        // An edit already under way is left alone, even one of another item, so the user's unsaved
        // text is not replaced.
        if (preview.editMode() != PreviewPane::EditMode::None)
            return;
        // Editing happens in whatever the preview shows, so it is brought up to date first when it
        // shows something else.
        if (preview.shownItemId() != id)
            m_parts.views.RefreshPreview();
        // A refusal to edit is explained for rich text only; for other kinds of item it passes
        // silently.
        if (!preview.StartEditing() && item.contentType == ctRichText)
            setStatus(TranslateText(QStringLiteral("Rich text cannot be edited here")));
        break;
    case OpenResult::Outcome::NothingToOpen:
        setStatus(missingCopyText());
        break;
    case OpenResult::Outcome::Opened:
        break;
    }
}

void ItemActions::SaveFocusedAs()
{
    const qint64 id = m_parts.views.focusedId();
    const ItemRecord *found = id != 0 ? m_parts.copyBack.table.findById(id) : nullptr;
    if (!found)
        return;
    // Copied for the same reason as in openItem(): the save dialog and the unpacking let events
    // run while the record is in use.
    const ItemRecord item = *found;
    // An earlier message is cleared first, so that after a cancelled or failed save it cannot be
    // read as the result of this one.
    setStatus(QString());
    try {
        const SaveAsResult result = m_saveAs->SaveItemAs(item, m_parts.copyBack.settings.read(SettingKeys::ZipFolder));
        if (result.outcome == SaveAsResult::Outcome::Saved)
            setStatus(TranslateText(QStringLiteral("The item was saved successfully")));
        else if (result.outcome == SaveAsResult::Outcome::NoStoredCopy)
            setStatus(missingCopyText());
    } catch (const TuckloError &error) {
        report(error.message());
    }
}

void ItemActions::saveEditedText(qint64 id, const QString &text)
{
    setStatus(QString());
    try {
        // The preview is rebuilt only when something was stored. For unchanged or blank text
        // SaveEditedItem() returns false and the preview stays as it is.
        if (SaveEditedItem(m_parts.copyBack.table, id, text))
            m_parts.views.RefreshPreview();
    } catch (const TuckloError &error) {
        report(error.message());
    }
}

// HTML lives in the preview only, and rich text is not edited in place.
bool ItemActions::canOpen(qint64 id) const
{
    const ItemRecord *item = id != 0 ? m_parts.copyBack.table.findById(id) : nullptr;
    return item && item->contentType != ctHTML && item->contentType != ctRichText;
}

void ItemActions::setStatus(const QString &text)
{
    m_parts.topStrip.setStatus(text);
}

void ItemActions::report(const QString &message)
{
    m_parts.copyBack.prompter.inform(message);
}
