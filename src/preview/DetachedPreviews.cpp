#include "DetachedPreviews.h"

#include "PreviewPane.h"
#include "TfrmPreview.h"

#include "capture/Recognition.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "store/ItemTable.h"

DetachedPreviews::DetachedPreviews(const ItemTable &table, const PreviewPane &mainPane,
                                   std::function<PreviewContext()> context, QObject *parent)
    : QObject(parent), m_table(table), m_mainPane(mainPane), m_context(std::move(context))
{
}

DetachedPreviews::~DetachedPreviews()
{
    closeAll();
}

bool DetachedPreviews::canDetach() const
{
    const ItemRecord *record = m_table.findById(m_mainPane.shownItemId());
    return record && !IsEmailAddress(record->caption);
}

TfrmPreview *DetachedPreviews::DetachPreview()
{
    if (m_closed || !canDetach())
        return nullptr;
    const ItemRecord *record = m_table.findById(m_mainPane.shownItemId());
    return adopt(TfrmPreview::CreatePreview(record->caption, record->contentType, m_mainPane));
}

TfrmPreview *DetachedPreviews::OpenPreview(qint64 id)
{
    const ItemRecord *record = m_table.findById(id);
    if (!record)
        throw TuckloError(TranslateText(QStringLiteral("The item to preview no longer exists.")));
    if (IsEmailAddress(record->caption))
        throw TuckloError(TranslateText(QStringLiteral("An e-mail address has no preview of its own.")));
    if (m_closed)
        return nullptr;
    return adopt(TfrmPreview::CreatePreview(*record, m_context()));
}

TfrmPreview *DetachedPreviews::adopt(TfrmPreview *window)
{
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    connect(&window->pane(), &PreviewPane::linkActivated, this, &DetachedPreviews::linkActivated);
    window->show();
    return window;
}

QList<TfrmPreview *> DetachedPreviews::openWindows() const
{
    QList<TfrmPreview *> open;
    for (const QPointer<TfrmPreview> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

void DetachedPreviews::closeAll()
{
    m_closed = true;
    for (TfrmPreview *window : openWindows())
        delete window; // closing by hand would only schedule the deletion
    m_windows.clear();
}
