#pragma once

#include <QJsonObject>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// Makes sure only one tucklo writes a data folder. The first process holds the lock and
// listens on the instance socket; a later one finds the lock taken, asks the first to
// come forward and leaves. The socket also carries requests of tucklo-cli: one JSON
// object a line ({"command": ...}), answered by one JSON object a line.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance for the data folder.
    bool claim();
    // Asks the running instance to show its window; false when it cannot be reached.
    bool askRunningInstanceToShow() const;
    // Also listens on the address of a working folder in use, so that tucklo-cli finds the
    // program by the folder it reads; empty: only the data folder's own address.
    void answerAlsoFor(const QString &workingFolder);
    // Answers requests other than "show".
    void setRequestHandler(std::function<QJsonObject(const QJsonObject &)> handler) { m_handler = std::move(handler); }

signals:
    void showRequested();

private:
    void acceptConnections(QLocalServer *server);
    QJsonObject answer(const QByteArray &line);

    QString m_dataFolder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalServer> m_workingFolderServer;
    QString m_workingFolder;
    std::function<QJsonObject(const QJsonObject &)> m_handler;
};
