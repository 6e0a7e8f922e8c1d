/*
 * Runs the data check and the data import from the settings dialog's own buttons, over a real item
 * table, real files and a trash folder. A test fills the table and the data folder, calls open(),
 * presses a button from the keyboard and then looks at the log, the rows and the files. Where a
 * job is to run, a QSignalSpy on its finished signal has to exist before the press, and
 * pressAndWait() keeps the event loop going until that signal comes. The jobs belong to the test
 * object; the dialog only gets pointers to them.
 */
#include "SettingsDialogFixture.h"

#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/linux/FreedesktopTrash.h"
#include "store/ContainerStore.h"
#include "store/DataCheckJob.h"
#include "store/DataImportJob.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include "support/TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using TestEnvironment::writeFile;

// The settings dialog over a history with "Check Data" and "Import Data" behind its buttons.
class DataMaintenancePages : public SettingsDialogFixture
{
protected:
    // The trash lies below XDG_DATA_HOME, which the base fixture does not redirect, so files from
    // an earlier test would still be there. A left over files/orphan.txt could make the next one
    // arrive under another name than the test expects.
    DataMaintenancePages() { QDir(trash()).removeRecursively(); }

    TfrmSettings &open()
    {
        // Saving is replaced by a function that reports success and writes nothing, so no settings
        // file comes from this dialog.
        SettingsDialogContext context{settings, [] { return true; }, folders(), programPath(), prompter,
                                      sound,    [](bool) {}};
        context.dataCheck = &m_check;
        context.dataImport = &m_import;
        m_dialog = std::make_unique<TfrmSettings>(context);
        m_dialog->show();
        return *m_dialog;
    }
    template <typename Control>
    Control *find(const char *name) const
    {
        // A wrong name or type is recorded as a failure but does not stop the test; the caller
        // then gets null.
        auto *found = m_dialog->findChild<Control *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Pressed from the keyboard, as a user without a mouse does.
    void press(const char *buttonName)
    {
        auto *button = find<QPushButton>(buttonName);
        // This leaves only press() itself; the calling test goes on after the recorded failure.
        ASSERT_TRUE(button->isEnabled()) << buttonName;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // Pressed while the event loop runs, as in the running program, where the work goes to
    // a thread of its own; true once it has finished.
    bool pressAndWait(const char *buttonName, QSignalSpy &finished)
    {
        // The press is queued, not made here, so it happens inside the event loop that wait()
        // starts on the next line. With the dialog as context, the call is dropped if the dialog
        // goes first. After 10,000 ms without the signal the answer is false.
        QTimer::singleShot(0, m_dialog.get(), [this, buttonName] { press(buttonName); });
        return finished.wait(10000);
    }
    static QString trash() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/"); }

    qint64 addItem(const QString &caption, qint32 contentType)
    {
        // The caption is also the content, so for a file item both name the same file in the data
        // folder.
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = contentType;
        return m_table.append(record);
    }
    QStringList captions() const
    {
        QStringList list;
        for (const ItemRecord &row : m_table.rows())
            list << row.caption;
        return list;
    }

    // Members are built in this order, so each one that is handed to another has to stand above
    // it: the file types before the icons, and the table, icons and trash before the two jobs.
    ItemTable m_table;
    FakeFileTypeIcons m_fileTypes;
    ItemIcons m_icons{folders().settingsFolder + QStringLiteral("Icons.stm"), m_fileTypes};
    FreedesktopTrash m_trash;
    DataCheckJob m_check{{m_table, m_icons, folders(), m_trash}};
    DataImportJob m_import{{m_table, m_icons, folders(), m_trash}};
    // Hides the base fixture's member of the same name, so openDialog(), control() and pressOk()
    // do not reach this dialog; use open(), find() and press(). As the last member it is destroyed
    // first, before the jobs it points to.
    std::unique_ptr<TfrmSettings> m_dialog;
};

TEST_F(DataMaintenancePages, CheckDataFillsTheLogAndCountsWhatItFixed)
{
    addItem(QStringLiteral("kept.txt"), ctFile);
    // Two faults are set up: this row has no file and is deleted, and orphan.txt has no row and
    // goes to the trash. They make up the count of 2.
    addItem(QStringLiteral("gone.txt"), ctFile);
    writeFile(folders().dataFolder + QStringLiteral("kept.txt"), "kept");
    writeFile(folders().dataFolder + QStringLiteral("orphan.txt"), "orphan");
    open().showPage(7);
    QSignalSpy finished(&m_check, &DataCheckJob::finished);

    ASSERT_TRUE(pressAndWait("btnCheckData", finished));

    const QString log = find<QPlainTextEdit>("mLog")->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Checking kept.txt: OK\nChecking gone.txt: Deleted\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("orphan.txt: Deleted (in the trash at %1files/orphan.txt)").arg(trash())))
        << log.toStdString();
    EXPECT_EQ(find<QLabel>("lblProblems")->text(), QStringLiteral("2 Problems were found and fixed"));
    EXPECT_EQ(captions(), QStringList{"kept.txt"});
    EXPECT_EQ(TestEnvironment::readFile(trash() + QStringLiteral("files/orphan.txt")), "orphan");
    EXPECT_TRUE(find<QPushButton>("btnCheckData")->isEnabled());
    EXPECT_EQ(m_dialog->focusWidget(), find<QPushButton>("btnCheckData")) << "the keyboard user can press it again";

    // The log starts afresh, and nothing wrong is counted as 0.
    ASSERT_TRUE(pressAndWait("btnCheckData", finished));
    // One line comes from the pass over the rows, with the caption, and one from the pass over the
    // files, with the full path.
    EXPECT_EQ(find<QPlainTextEdit>("mLog")->toPlainText(),
              QStringLiteral("Checking kept.txt: OK\nChecking %1kept.txt: OK").arg(folders().dataFolder));
    EXPECT_EQ(find<QLabel>("lblProblems")->text(), QStringLiteral("0 Problems were found and fixed"));
}

TEST_F(DataMaintenancePages, ImportDataAsksFirstAndImportingTwiceNumbersTheNames)
{
    const QString other = scratch() + QStringLiteral("other/");
    QDir().mkpath(other + DataFolders::settingsSubfolder());
    writeFile(other + QStringLiteral("a.txt"), "theirs");
    {
        // The block ends the life of this store and its table before the import reads their
        // folder.
        ItemTable theirs;
        ContainerStore store(theirs, other + DataFolders::settingsSubfolder());
        for (const auto &[caption, type] : {std::pair{"a.txt", ctFile}, std::pair{"hello", ctText}}) {
            ItemRecord record;
            record.caption = QString::fromLatin1(caption);
            record.theContent = record.caption;
            record.contentType = type;
            theirs.append(record);
        }
    }
    // Takes the name a.txt in the target folder without having a row, so the imported file has to
    // become a.txt1.txt and, in the second round, a.txt2.txt.
    writeFile(folders().dataFolder + QStringLiteral("a.txt"), "ours");
    open().showPage(2);
    find<QLineEdit>("txtImportFrom")->setText(other);
    QSignalSpy finished(&m_import, &DataImportJob::finished);

    // Only this one answer is scripted; the two rounds below queue none, and the import goes
    // ahead.
    prompter.answers.enqueue(Prompter::Button::No);
    press("btnImportData");
    EXPECT_EQ(prompter.questions, QStringList{"WARNING: Make sure that both data folders ARE NOT zipped, continue?"});
    EXPECT_FALSE(m_import.isRunning());

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(pressAndWait("btnImportData", finished));
    }

    // Only file items are numbered: "hello" is text, has no file to collide with and simply
    // appears twice.
    EXPECT_EQ(captions(), (QStringList{"a.txt1.txt", "hello", "a.txt2.txt", "hello"}));
    EXPECT_EQ(TestEnvironment::readFile(folders().dataFolder + QStringLiteral("a.txt2.txt")), "theirs");
    EXPECT_EQ(prompter.messages, (QStringList{"2 of 2 items were imported.", "2 of 2 items were imported."}));
}

TEST_F(DataMaintenancePages, ImportFromTheFolderInUseDoesNothing)
{
    open().showPage(2);
    // Source and target are now the same folder, which has to be noticed before the question is
    // asked.
    find<QLineEdit>("txtImportFrom")->setText(find<QLineEdit>("txtCurrentFolder")->text());

    press("btnImportData");

    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_FALSE(m_import.isRunning());
}

} // namespace
