/*
 * Deletes the selected items after an optional question and reports what could not be deleted. The
 * views supply the selection, the deleter decides which items may go, and the rest are deselected
 * first.
 */
#include "DeleteSelected.h"

#include "ItemDeleter.h"
#include "history/ItemViews.h"
#include "common/Translate.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QSet>

DeleteSelected::DeleteSelected(ItemViews &views, ItemDeleter &deleter, SettingsStore &settings, Prompter &prompter,
                               QObject *parent)
    : QObject(parent), m_views(views), m_deleter(deleter), m_settings(settings), m_prompter(prompter)
{
}

QString DeleteSelected::question()
{
    const QString lineBreak = QStringLiteral("\r\n");
    return TranslateText(QStringLiteral("Are you sure")) + QLatin1Char('?') + lineBreak
        + TranslateText(QStringLiteral("Protected items will remain")) + lineBreak
        + TranslateText(QStringLiteral("Groups cannot be deleted"));
}

void DeleteSelected::run()
{
    const QList<qint64> selected = m_views.selectedIds();
    const bool groupRowSelected = m_views.groupRowSelected();
    // A selected group row alone still leads to the question, whose text says that groups stay.
    if (selected.isEmpty() && !groupRowSelected)
        return;
    if (m_settings.read(SettingKeys::ConfirmDelete)
        && m_prompter.ask(question(), {Prompter::Button::Yes, Prompter::Button::No}) != Prompter::Button::Yes)
        return;

    QList<qint64> deletable;
    QSet<qint64> kept;
    for (qint64 id : selected) {
        if (m_deleter.isDeletable(id))
            deletable.append(id);
        else
            kept.insert(id);
    }
    // Of five selected items with two not deletable, those two lose their selection and three go
    // on to deletion.
    m_views.deselect(kept, true);
    if (deletable.isEmpty())
        return;

    m_views.forgetPreviewedRow();
    const DeletionResult result = m_deleter.deleteItems(deletable);
    if (!result.failures.isEmpty()) {
        // The previewed row was forgotten before the deletion, so the preview is refreshed when
        // every item stayed.
        if (!result.anyDeleted())
            m_views.RefreshPreview();
        m_prompter.inform(deletionFailureText(result));
    }
}
