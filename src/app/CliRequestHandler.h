#pragma once

#include <QJsonObject>

#include <functional>

class HistorySession;

// Carries out what tucklo-cli asks of the running program, the way the program's own
// capture and settings would, and answers with what happened.
class CliRequestHandler
{
public:
    explicit CliRequestHandler(HistorySession &session) : m_session(session) {}

    QJsonObject handle(const QJsonObject &request);
    // "popup" opens the quick menu at the mouse pointer through this.
    void setQuickMenuOpener(std::function<void()> popupQuickMenu) { m_popupQuickMenu = std::move(popupQuickMenu); }

private:
    QJsonObject add(const QJsonObject &request);
    QJsonObject addBatch(const QJsonObject &request);
    QJsonObject addFile(const QJsonObject &request);
    QJsonObject set(const QJsonObject &request);
    QJsonObject deleteItems(const QJsonObject &request);
    QJsonObject copy(const QJsonObject &request);
    QJsonObject popup();
    QJsonObject checkData();
    QJsonObject importData(const QJsonObject &request);
    QJsonObject zip(const QJsonObject &request);

    HistorySession &m_session;
    std::function<void()> m_popupQuickMenu;
};
