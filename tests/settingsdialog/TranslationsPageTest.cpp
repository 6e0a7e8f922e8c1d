/*
 * Runs the language page of the settings dialog against a small web server and a scratch settings
 * folder. The fixture points the program at both, through an environment variable and a
 * replaceable source for translation look-ups. A test puts its translation files or server answers
 * in place, opens the dialog, works its controls by object name and then looks at the outcome from
 * outside: widget texts, saved settings, files on disk and the paths the server was asked for.
 * Downloads run asynchronously, so a press on their buttons goes through a helper that waits until
 * the page is idle.
 */
#include "SettingsDialogFixture.h"

#include "settings/TranslationServer.h"
#include "support/CountingWebServer.h"
#include "support/TranslationFiles.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The settings dialog over a settings folder whose translation files serve its look-ups,
// and a translation server of the test's own on the loopback interface.
class TranslationsPageTest : public SettingsDialogFixture
{
protected:
    TranslationsPageTest() : m_savedServer(qgetenv("TUCKLO_SERVER_URL"))
    {
        qputenv("TUCKLO_SERVER_URL", server.url(QStringLiteral("/site/")).toString().toUtf8());
        // The source reads the language setting anew at each call, so a choice the dialog has just
        // made counts at the next look-up. It holds this fixture's address and must be taken away
        // before the fixture ends.
        setTranslationChoiceSource([this] {
            return TranslationChoice{settings.read(SettingKeys::Language), folders().settingsFolder};
        });
        // Paths are looked up when a request arrives, so a test can fill the map at any time
        // before pressing a button. A path that is not in it gets a 404 with a short body.
        server.answerFor = [this](const QByteArray &path) {
            CountingWebServer::Answer answer;
            answer.contentHeaders = "Content-Type: text/plain\r\n";
            answer.body = files.value(path, "no such file");
            if (!files.contains(path))
                answer.status = "404 Not Found";
            return answer;
        };
    }
    ~TranslationsPageTest() override
    {
        // The dialog belongs to the base class and would outlive this class's server and map, so
        // it is closed here first. The look-up source goes next because its lambda points to this
        // object.
        m_dialog.reset();
        setTranslationChoiceSource({});
        qputenv("TUCKLO_SERVER_URL", m_savedServer);
    }

    void writeTranslation(const QString &language, const QStringList &entries)
    {
        TranslationFolder(folders().settingsFolder).write(language, entries);
        // Writing through TranslationFolder takes the look-ups over, so the fixture's own source
        // is set again after it.
        setTranslationChoiceSource([this] {
            return TranslationChoice{settings.read(SettingKeys::Language), folders().settingsFolder};
        });
    }

    QStringList languages() const
    {
        auto *box = control<QComboBox>("cbLangs");
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    void choose(const QString &language)
    {
        auto *box = control<QComboBox>("cbLangs");
        // A name that is not in the box gives index -1, which clears the selection instead of
        // failing here.
        box->setCurrentIndex(box->findText(language));
    }
    QString status() const { return control<QLabel>("cxLabel7")->text(); }
    QString savedLanguage() { return savedSettings().read(SettingKeys::Language); }

    // Presses the button and waits until the page is idle again.
    void pressAndWait(const char *button)
    {
        // "Get list" serves as the idle sign for both buttons. The click runs its handler before
        // it returns, so the button must already be disabled on the next line; the wait then runs
        // the event loop in which the answer arrives, for ten seconds at most.
        auto *getList = control<QPushButton>("btnGetList");
        control<QPushButton>(button)->click();
        EXPECT_FALSE(getList->isEnabled()) << "the buttons rest while the request runs";
        EXPECT_TRUE(QTest::qWaitFor([getList] { return getList->isEnabled(); }, 10000));
    }
    void getList() { pressAndWait("btnGetList"); }
    QStringList offered() const
    {
        auto *list = control<QListWidget>("lbTranslations");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // Sets the state of the whole list, so rows not named are deselected and an earlier choice
    // does not leak into the next download.
    void selectOffered(const QStringList &names)
    {
        auto *list = control<QListWidget>("lbTranslations");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(names.contains(list->item(i)->text()));
    }
    // Asks for isHidden() because isVisible() is also false for a label whose window is not on
    // screen.
    bool downloadedShown() const { return !control<QLabel>("lblDownloaded")->isHidden(); }

    // Gives paths relative to the folder, hidden files included. They are sorted because the
    // iterator promises no order and callers compare whole lists.
    QStringList filesUnder(const QString &folder) const
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size());
        found.sort();
        return found;
    }

    CountingWebServer server;
    QHash<QByteArray, QByteArray> files; // path on the server -> body

private:
    QByteArray m_savedServer;
};

const QStringList German = {QStringLiteral("Settings=Einstellungen"), QStringLiteral("Translations=Übersetzungen")};

TEST_F(TranslationsPageTest, ChoosingALanguageWithAFileTranslatesTheDialogAtOnceAndSavesIt)
{
    writeTranslation(QStringLiteral("German"), German);
    openDialog();
    EXPECT_EQ(languages(), (QStringList{"English", "German"}));
    choose(QStringLiteral("German"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("German"));
    // The file maps "Settings" to this word, so the title shows that the open dialog was
    // translated and not only the choice stored.
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(status(), QString());
    // Language names stay names.
    EXPECT_EQ(languages(), (QStringList{"English", "German"}));

    // Back to English: stored, and the open windows wait for the next start.
    choose(QStringLiteral("English"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("English"));
    EXPECT_EQ(status(), QStringLiteral("This will require a restart of Tucklo"));
}

TEST_F(TranslationsPageTest, AShippedLanguageIsOfferedAndCopiedIntoTheSettingsFolderWhenChosen)
{
    writeTranslation(QStringLiteral("German"), German);
    QTemporaryDir shipped;
    shippedTranslations = shipped.path() + QLatin1Char('/');
    TranslationFolder(shippedTranslations).write(QStringLiteral("Dutch"), {QStringLiteral("Settings=Instellingen")});
    // Differs from the user's "German" only in case, so the box must list the language once, under
    // the name from the settings folder.
    TranslationFolder(shippedTranslations).write(QStringLiteral("german"), {QStringLiteral("Settings=Alt")});
    writeTranslation(QStringLiteral("German"), German); // the helpers above took the look-ups over
    openDialog();
    EXPECT_EQ(languages(), (QStringList{"English", "German", "Dutch"}));
    choose(QStringLiteral("Dutch"));
    EXPECT_TRUE(QFile::exists(folders().settingsFolder + QStringLiteral("Dutch.clf")));
    EXPECT_EQ(savedLanguage(), QStringLiteral("Dutch"));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Instellingen"));
}

TEST_F(TranslationsPageTest, ALanguageWhoseFileWentAwayFallsBackToEnglishWithAStatus)
{
    writeTranslation(QStringLiteral("German"), German);
    openDialog();
    // Removed only after the dialog has filled its box, so German can still be chosen and the
    // missing file shows up at that moment.
    QFile::remove(folders().settingsFolder + QStringLiteral("German.clf"));
    choose(QStringLiteral("German"));
    EXPECT_EQ(control<QComboBox>("cbLangs")->currentText(), QStringLiteral("English"));
    EXPECT_EQ(status(), QStringLiteral("Translation file does not exist"));
    // The failed choice stores nothing, not even the English it fell back to.
    EXPECT_FALSE(settingsFileExists());
}

TEST_F(TranslationsPageTest, GetListAndDownloadPutTheServersLanguagesIntoTheList)
{
    files["/site/translations/translations.txt"] = "German\r\nFrench\r\nKlingon\r\n";
    files["/site/translations/German.clf"] = "[Strings]\r\nSettings=Einstellungen\r\n";
    // The single byte E8 is "è" in Latin-1 and not valid UTF-8 before a "t", so the title checked
    // below also proves how the file is decoded.
    files["/site/translations/French.clf"] = "[Strings]\r\nSettings=Param\xE8tres\r\n";
    openDialog();
    EXPECT_FALSE(control<QPushButton>("btnDownload")->isEnabled());
    getList();
    EXPECT_EQ(offered(), (QStringList{"German", "French", "Klingon"}));
    EXPECT_TRUE(control<QPushButton>("btnDownload")->isEnabled());

    selectOffered({QStringLiteral("German"), QStringLiteral("French")});
    pressAndWait("btnDownload");
    EXPECT_TRUE(downloadedShown());
    // English stays first and the downloaded names follow in alphabetical order, although the
    // server listed German before French.
    EXPECT_EQ(languages(), (QStringList{"English", "French", "German"}));
    QFile french(folders().settingsFolder + QStringLiteral("French.clf"));
    ASSERT_TRUE(french.open(QIODevice::ReadOnly));
    EXPECT_EQ(french.readAll(), files["/site/translations/French.clf"]); // byte for byte
    choose(QStringLiteral("French"));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Paramètres"));

    // An error page is an answer too: it is stored, and the language looks nothing up.
    selectOffered({QStringLiteral("Klingon")});
    pressAndWait("btnDownload");
    EXPECT_TRUE(downloadedShown());
    EXPECT_TRUE(languages().contains(QStringLiteral("Klingon")));
    EXPECT_EQ(server.requested.last(), QStringLiteral("/site/translations/Klingon.clf"));
}

TEST_F(TranslationsPageTest, NamesThatWouldLeaveTheSettingsFolderAreNeverWritten)
{
    files["/site/translations/translations.txt"] = "../evil\n..\\evil\nsub/evil\n\n..\nbell\x07\nGerman\n";
    files["/site/translations/German.clf"] = "[Strings]\r\nSettings=Einstellungen\r\n";
    openDialog();
    getList();
    // The empty line counts as a name and the final line break adds none, which makes seven.
    EXPECT_EQ(offered().size(), 7);
    // The scratch root lies above the settings folder, so a file written through "../" would
    // appear in the second listing.
    const QString root = scratch();
    const QStringList before = filesUnder(root);
    selectOffered(offered());
    pressAndWait("btnDownload");

    EXPECT_FALSE(downloadedShown()); // not every chosen language came
    // Refused names do not even lead to a request, and they do not end the run: German, the last
    // in the list, is still fetched.
    EXPECT_EQ(server.requested, (QStringList{"/site/translations/translations.txt", "/site/translations/German.clf"}));
    QStringList after = filesUnder(root);
    after.removeAll(QStringLiteral("program/data/QuillonSettings/German.clf"));
    EXPECT_EQ(after, before);
    for (const char *name : {"", "../evil", "a\\b", "x/y", "..", "tab\tname"})
        EXPECT_TRUE(TranslationServer::nameRefusal(QString::fromUtf8(name)).has_value()) << name;
    EXPECT_FALSE(TranslationServer::nameRefusal(QStringLiteral("Português (Brasil)")).has_value());
}

TEST_F(TranslationsPageTest, ABodyOverOneMegabyteIsRefusedAndStopsTheDownload)
{
    files["/site/translations/translations.txt"] = "Huge\nGerman\n";
    // One byte over the limit. German comes after it in the list, so its absence from the box
    // shows that the download stopped.
    files["/site/translations/Huge.clf"] = QByteArray(TranslationServer::MaximumBodySize + 1, 'x');
    files["/site/translations/German.clf"] = "[Strings]\r\nSettings=Einstellungen\r\n";
    openDialog();
    getList();
    selectOffered(offered());
    pressAndWait("btnDownload");
    EXPECT_FALSE(downloadedShown());
    EXPECT_EQ(languages(), QStringList{"English"});
    EXPECT_FALSE(QFile::exists(folders().settingsFolder + QStringLiteral("Huge.clf")));
}

TEST_F(TranslationsPageTest, NoConnectionOrNoAnswer)
{
    openDialog();
    m_dialog.reset();
    // The check of the connection comes from the system; here it says none.
    m_dialog = std::make_unique<TfrmSettings>(SettingsDialogContext{
        settings, [] { return true; }, folders(), programPath(), prompter, sound, {}, [] { return false; }});
    // Clicked directly, since pressAndWait expects the button to rest during a request and none is
    // started here.
    control<QPushButton>("btnGetList")->click();
    EXPECT_EQ(prompter.messages, QStringList{"You are not connected to the internet"});
    EXPECT_TRUE(server.requested.isEmpty());

    // A server that does not answer leaves the list as it was and offers "Download".
    qputenv("TUCKLO_SERVER_URL", "http://127.0.0.1:1/");
    openDialog();
    getList();
    EXPECT_TRUE(offered().isEmpty());
    EXPECT_TRUE(control<QPushButton>("btnDownload")->isEnabled());
}

} // namespace
