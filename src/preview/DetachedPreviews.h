#pragma once

#include "PreviewContext.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class ItemTable;
class PreviewPane;
class TfrmPreview;
class QUrl;

// Opens the detached preview windows and keeps track of them: any number may be open,
// several of the same item among them; each closes and frees itself, and all close with
// the program.
class DetachedPreviews : public QObject
{
    Q_OBJECT

public:
    DetachedPreviews(const ItemTable &table, const PreviewPane &mainPane, std::function<PreviewContext()> context,
                     QObject *parent = nullptr);
    ~DetachedPreviews() override;

    // "Detach Preview": shows a window with a copy of the main preview, titled with its
    // item's caption. Null (and no window) when the main preview shows no item of the
    // table or an e-mail address.
    TfrmPreview *DetachPreview();
    // Shows a window built from the stored item with this ID (the side bar's way). Throws
    // TuckloError, and opens nothing, when there is no such item or it is an e-mail address.
    TfrmPreview *OpenPreview(qint64 id);
    // Whether "Detach Preview" may be offered for what the main preview shows now.
    bool canDetach() const;

    QList<TfrmPreview *> openWindows() const;
    // Closes every open window, including those still reading what they show; no window
    // opens after this.
    void closeAll();

signals:
    // A web or mail link was clicked in one of the windows.
    void linkActivated(const QUrl &url);

private:
    TfrmPreview *adopt(TfrmPreview *window);

    const ItemTable &m_table;
    const PreviewPane &m_mainPane;
    std::function<PreviewContext()> m_context;
    QList<QPointer<TfrmPreview>> m_windows;
    bool m_closed = false;
};
