#pragma once

#include "online/mail/MailSending.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Certificates made for one test run: an authority, a server certificate it signed for
// 127.0.0.1, and a self-signed one no authority vouches for.
class TestCertificates
{
public:
    TestCertificates()
    {
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Tucklo Test Authority",
             "-keyout", path("ca.key"), "-out", path("ca.pem")});
        run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", path("server.key"), "-out",
             path("server.csr")});
        TestFileWriter::write(path("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        run({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
             "-CAcreateserial", "-days", "2", "-extfile", path("server.ext"), "-out", path("server.pem")});
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1", "-keyout", path("self.key"), "-out", path("self.pem")});
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The SHA-256 fingerprint of a certificate file, in lower-case hex.
    QString fingerprint(const QString &name) const
    {
        QProcess openssl;
        openssl.start("openssl", {"x509", "-in", path(name), "-noout", "-fingerprint", "-sha256"});
        openssl.waitForFinished();
        const QString line = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
        return line.section('=', 1).remove(':').toLower();
    }

private:
    struct TestFileWriter
    {
        static void write(const QString &path, const QByteArray &bytes)
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    };

    void run(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.start("openssl", arguments);
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }

    QTemporaryDir m_dir;
};

// An SMTP server on 127.0.0.1 that keeps what it receives (smtp_server.py beside this file).
class LocalMailServer
{
public:
    struct Setup
    {
        QString certificate; // empty: no TLS
        QString key;
        bool implicitTls = false;
        QStringList refusedRecipients;
        bool refuseSender = false;
        bool refuseData = false;
        bool silent = false;     // accepts connections and never answers
        bool plainLogin = false; // takes the login without TLS
    };

    explicit LocalMailServer(const Setup &setup)
    {
        QStringList arguments{scriptPath("smtp_server.py"), "--folder", m_folder.path()};
        if (!setup.certificate.isEmpty())
            arguments << "--cert" << setup.certificate << "--key" << setup.key;
        if (setup.implicitTls)
            arguments << "--implicit-tls";
        for (const QString &recipient : setup.refusedRecipients)
            arguments << "--refuse-rcpt" << recipient;
        if (setup.refuseSender)
            arguments << "--refuse-mail";
        if (setup.refuseData)
            arguments << "--refuse-data";
        if (setup.silent)
            arguments << "--silent";
        if (setup.plainLogin)
            arguments << "--plain-login";
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3", arguments);
        if (m_process.waitForReadyRead(30000))
            m_port = quint16(m_process.readLine().trimmed().toUInt());
    }

    ~LocalMailServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    quint16 port() const { return m_port; }

    MailAccount account() const
    {
        MailAccount account;
        account.name = "Tucklo Tester";
        account.email = "sender@example.org";
        account.password = "secret";
        account.server = "127.0.0.1";
        account.port = m_port;
        account.ssl = true;
        return account;
    }

    // The received mails' files, oldest first.
    QStringList mails() const
    {
        QStringList files;
        for (const QString &name : QDir(m_folder.path()).entryList({"*.eml"}, QDir::Files, QDir::Name))
            files << m_folder.filePath(name);
        return files;
    }

    // The envelope recipients of the n-th mail.
    QStringList envelopeRecipients(int n) const
    {
        QFile file(mails().value(n).replace(".eml", ".rcpt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The commands the server was given: "AUTH accepted", "MAIL a@b", "RCPT c@d", "DATA", "QUIT".
    QStringList dialogue() const
    {
        QFile file(m_folder.filePath("dialogue.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // What a recipient's mail program reads out of the n-th mail (read_mail.py).
    QJsonObject readMail(int n) const
    {
        QProcess reader;
        reader.start("/usr/bin/python3", {scriptPath("read_mail.py"), mails().value(n)});
        reader.waitForFinished(120000);
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    static QString scriptPath(const QString &name)
    {
        return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(name);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// One set of certificates for the whole test program: making them takes a while.
inline const TestCertificates &certificates()
{
    static const TestCertificates made;
    return made;
}

// A server that offers STARTTLS with a certificate of the test authority.
inline LocalMailServer::Setup startTls()
{
    LocalMailServer::Setup setup;
    setup.certificate = certificates().path("server.pem");
    setup.key = certificates().path("server.key");
    return setup;
}
