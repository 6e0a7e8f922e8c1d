#pragma once

#include "PreviewContext.h"
#include "store/ItemRecord.h"

#include <QWidget>

class PreviewPane;

// A detached preview: one item's preview in a tool window of its own, so several items can
// stay in view while the user browses. It keeps no link to the item once built: later
// changes or the deletion of the item leave it as it is. Closing the window frees it.
class TfrmPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignedClientWidth = 561;
    static constexpr int DesignedClientHeight = 463;
    // The side bar marks its windows with this tag and reuses them by caption.
    static constexpr int SideBarTag = 99;

    // "Detach Preview": a window titled aCaption with a copy of what the main preview
    // shows now. The caller shows it.
    static TfrmPreview *CreatePreview(const QString &aCaption, qint32 aMode, const PreviewPane &shown);
    // A window built from the stored item, as the main preview builds it but without
    // versions and editing. The caller shows it.
    static TfrmPreview *CreatePreview(const ItemRecord &item, const PreviewContext &context);

    PreviewPane &pane() const { return *m_pane; }
    qint32 mode() const { return m_mode; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    TfrmPreview(const QString &aCaption, qint32 aMode);
    void placeInScreenCentre();

    PreviewPane *m_pane;
    qint32 m_mode;
    int m_tag = 0;
};
