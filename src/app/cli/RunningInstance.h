#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The tucklo running on a data folder, reached over its instance socket.
class RunningInstance
{
public:
    explicit RunningInstance(const QString &dataFolder) : m_dataFolder(dataFolder) {}

    // The program's answer; nullopt when no tucklo runs on the data folder.
    // Throws TuckloError when it runs but does not answer.
    std::optional<QJsonObject> request(const QJsonObject &request) const;

private:
    QString m_dataFolder;
};
