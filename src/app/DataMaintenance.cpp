/*
 * Gives each history session a single maintenance object, found again among the session's
 * children, so that its callers share the same check and import jobs. When either job finishes,
 * the session's views are told to renew their lists.
 */
#include "DataMaintenance.h"

#include "HistorySession.h"

#include "capture/Recognition.h"

DataMaintenance &DataMaintenance::of(HistorySession &session)
{
    if (auto *existing = session.findChild<DataMaintenance *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new DataMaintenance(session);
}

DataMaintenanceContext DataMaintenance::context(HistorySession &session)
{
    // The store is asked for through a function because HistorySession::loadItems() replaces it at
    // each load.
    return {session.itemTable(),
            session.itemIcons(),
            session.folders(),
            m_trash,
            [&session] { return session.containerStore(); },
            [](const QString &text) { return IsLink(text) || IsEmailAddress(text); }};
}

DataMaintenance::DataMaintenance(HistorySession &session)
    : QObject(&session), m_check(context(session)), m_import(context(session))
{
    const auto followChanges = [&session] {
        session.captureViews().markHotKeyMenuStale();
        session.captureViews().refreshSidebarLists();
    };
    connect(&m_check, &DataCheckJob::finished, this, followChanges);
    connect(&m_import, &DataImportJob::finished, this, followChanges);
}
