#pragma once

#include "ReleaseServer.h"
#include "TestSigner.h"

#include "online/update/ReleaseVersion.h"
#include "online/update/UpdateCheck.h"
#include "platform/fake/ScriptedPrompter.h"
#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

// A program folder holding "tucklo", a vendor's server on 127.0.0.1 and a publisher of the
// test's own; the update copy is not started but noted.
class UpdateFixture : public testing::Test
{
protected:
    struct Start
    {
        QString program;
        QStringList arguments;
    };

    static QByteArray releaseOfSize(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + 7) & 0xff);
        return bytes;
    }

    static QByteArray programPath() { return "/" + ReleaseVersion::platformFolder().toUtf8() + "tucklo"; }

    void SetUp() override
    {
        m_folder = m_dir.path() + QStringLiteral("/");
        TestEnvironment::writeFile(m_folder + "tucklo", m_oldProgram);
    }

    // The server offers version 241: the release and its signature by the publisher.
    void offerSignedRelease(const QByteArray &release)
    {
        m_server.setBody("/version.txt", "241\n");
        m_server.setBody(programPath(), release);
        m_server.setBody(programPath() + ".sig", m_publisher.sign(release));
    }

    UpdateCheck::Setup setup()
    {
        UpdateCheck::Setup setup{m_server.baseUrl(), m_folder + "tucklo",
                                 ReleaseVerifier(m_publisher.publicKeyBase64()), &m_prompter, m_limits};
        setup.startUpdateCopy = [this](const QString &program, const QStringList &arguments, QString *failure) {
            if (!m_startFailure.isEmpty()) {
                *failure = m_startFailure;
                return false;
            }
            m_started.append({program, arguments});
            return true;
        };
        return setup;
    }

    // Runs the check to its end; fails the test when it does not end within 15 seconds.
    bool runCheck(UpdateCheck::Mode mode)
    {
        UpdateCheck check(setup());
        QSignalSpy finished(&check, &UpdateCheck::finished);
        check.start(mode);
        EXPECT_TRUE(check.isRunning());
        if (!finished.wait(15000)) {
            ADD_FAILURE() << "the check did not end";
            return false;
        }
        EXPECT_FALSE(check.isRunning());
        return finished.first().first().toBool();
    }

    // Empty when the file is not there (yet).
    QByteArray fileIn(const QString &name) const
    {
        QFile file(m_folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool existsIn(const QString &name) const { return QFileInfo::exists(m_folder + name); }

    QTemporaryDir m_dir;
    QString m_folder;
    const QByteArray m_oldProgram = "the old program, which must stay as it is";
    ReleaseServer m_server;
    TestSigner m_publisher;
    ScriptedPrompter m_prompter;
    UpdateCheck::Limits m_limits;
    QList<Start> m_started;
    QString m_startFailure;
};
