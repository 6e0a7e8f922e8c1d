#pragma once

#include <QJsonObject>

class TfrmMain;

// Carries out what tucklo-cli asks of the running program, the way the program's own
// capture and settings would, and answers with what happened.
class CliRequestHandler
{
public:
    explicit CliRequestHandler(TfrmMain &window) : m_window(window) {}

    QJsonObject handle(const QJsonObject &request);

private:
    QJsonObject add(const QJsonObject &request);
    QJsonObject addFile(const QJsonObject &request);
    QJsonObject set(const QJsonObject &request);
    QJsonObject deleteItems(const QJsonObject &request);
    QJsonObject copy(const QJsonObject &request);

    TfrmMain &m_window;
};
