#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches translation files from the vendor's server: the list "translations/translations.txt"
// and each language's "translations/" + name + ".clf". An answer counts whatever its status
// code; no answer (refused, timed out) or a body over MaximumBodySize counts as none. Every
// request runs in the background and reports through a signal.
class TranslationServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 MaximumBodySize = 1024 * 1024;

    // The base address: TUCKLO_SERVER_URL from the environment, or the build's.
    static QUrl defaultBaseUrl();
    // Why a listed name must not become a file name in the settings folder, or nothing
    // when it may: empty, a folder separator, "..", or a control character.
    static std::optional<QString> nameRefusal(const QString &name);

    explicit TranslationServer(QUrl baseUrl = defaultBaseUrl(), QObject *parent = nullptr);
    ~TranslationServer() override;

    // Asks for the list; listArrived or noListArrived follows.
    void getList();
    // Fetches the languages in order into settingsFolder, each written under a temporary
    // name and renamed over language + ".clf". Stops at the first language without an
    // answer or that cannot be written; a refused name is skipped. downloadFinished follows.
    void download(const QStringList &languages, const QString &settingsFolder);
    bool isBusy() const { return m_reply != nullptr; }

signals:
    void listArrived(const QStringList &languages);
    void noListArrived();
    // everyLanguageFetched: every language asked for was written. failure: why the
    // download stopped at a file that could not be written, otherwise empty.
    void downloadFinished(bool everyLanguageFetched, const QString &failure);

private:
    // Runs a GET of the path below the base address; onAnswer gets the body, or nothing.
    void fetch(const QString &path, std::function<void(std::optional<QByteArray>)> onAnswer);
    void downloadNext();
    void finishDownload(bool everyLanguageFetched, const QString &failure = {});

    QUrl m_baseUrl;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    QStringList m_pending;
    QString m_settingsFolder;
    bool m_skippedAny = false;
};
