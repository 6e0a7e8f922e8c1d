#pragma once

#include "preview/PreviewContext.h"
#include "preview/PreviewLongStep.h"
#include "preview/PreviewPane.h"
#include "store/ItemRecord.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <zip.h>

// Writes a real ZIP archive with libzip: each entry a name and its bytes, Deflate-compressed.
inline void writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, bytes] : entries) {
        // The buffers live in entries until zip_close reads them.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Waits until the pane shows what its long steps read; false when that took too long.
inline bool waitUntilBuilt(const PreviewPane &pane)
{
    return QTest::qWaitFor([&pane] { return !pane.isBuilding(); }, 30000);
}

// Waits until every long step has ended and its end was handled, overtaken steps too.
inline bool waitUntilEveryStepEnded()
{
    const bool ended = QTest::qWaitFor([] { return PreviewLongStep::workers().activeThreadCount() == 0; }, 30000);
    QCoreApplication::processEvents();
    return ended;
}

// A temporary folder for one test.
class PreviewFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        TestEnvironment::writeFile(folder() + name, bytes);
        return folder() + name;
    }

private:
    QTemporaryDir m_dir;
};

// A data folder tree in a temporary folder for previews to look in, and items to show.
class PreviewDataTest : public PreviewFolderTest
{
protected:
    void SetUp() override
    {
        PreviewFolderTest::SetUp();
        m_context.folders = DataFolders::local(folder()).switchedTo(folder() + QStringLiteral("data/"));
        m_context.webEngine = false; // pages in the simple page view; the web viewer has tests of its own
        for (const QString &path :
             {m_context.folders.dataFolder, m_context.folders.tempFolder, m_context.folders.versionsFolder})
            ASSERT_TRUE(QDir().mkpath(path));
    }

    ItemRecord item(const QString &caption, qint32 type, const QString &content = {})
    {
        ItemRecord record;
        record.id = ++m_lastId;
        record.caption = caption;
        record.contentType = type;
        record.theContent = content;
        return record;
    }
    QString data() const { return m_context.folders.dataFolder; }

    PreviewContext m_context;
    qint64 m_lastId = 0;
};

// Records what the previews show in the progress pop-up.
class RecordingNotice : public ProgressNotice
{
public:
    void showBusy(const QString &text) override
    {
        shown << text;
        ++open;
    }
    void closeBusy() override { --open; }

    QStringList shown; // every text shown, in order
    int open = 0;      // shown and not yet closed
};
