#pragma once

#include "platform/linux/FreedesktopTrash.h"
#include "store/DataCheckJob.h"
#include "store/DataImportJob.h"

#include <QObject>

class HistorySession;

// "Check Data" and "Import Data" of the history in use, one of each at a time, for the
// settings dialog and tucklo-cli alike. What they change, the quick menu and the side bar
// show afterwards.
class DataMaintenance : public QObject
{
    Q_OBJECT

public:
    // The session's own, made at the first call; it goes with the session.
    static DataMaintenance &of(HistorySession &session);

    DataCheckJob &dataCheck() { return m_check; }
    DataImportJob &dataImport() { return m_import; }

private:
    explicit DataMaintenance(HistorySession &session);
    DataMaintenanceContext context(HistorySession &session);

    FreedesktopTrash m_trash;
    DataCheckJob m_check;
    DataImportJob m_import;
};
