// A stand-in for the program in the update's test: it runs the same update check and the
// same update copy, with the test's publisher key, and otherwise only notes that it ran.
//   update-test-program --update URL   checks URL for a newer release and installs it
//   acu [arguments]                    the update copy
//   update-test-program                writes "started.txt": the release marker it carries
// The messages it would show are appended to "messages.txt" in its folder.

#include "app/StartupFolders.h"

#include "online/update/ReleaseVerifier.h"
#include "online/update/UpdateCheck.h"
#include "online/update/UpdateCopy.h"
#include "platform/Prompter.h"
#include "store/DataFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
class FilePrompter final : public Prompter
{
public:
    explicit FilePrompter(const QString &path) : m_path(path) {}

    Button ask(const QString &text, const QList<Button> &) override
    {
        inform(text);
        return Button::Yes;
    }
    void inform(const QString &text) override
    {
        QFile file(m_path);
        if (file.open(QIODevice::Append))
            file.write(text.toUtf8() + '\n');
    }

private:
    QString m_path;
};

QByteArray releaseMarker(const QString &program)
{
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.lastIndexOf("TUCKLO-TEST-RELEASE-");
    return at < 0 ? QByteArray("original") : bytes.mid(at).trimmed();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = QApplication::applicationDirPath() + QLatin1Char('/');
    FilePrompter prompter(folder + QStringLiteral("messages.txt"));
    const ReleaseVerifier verifier(qgetenv("TUCKLO_TEST_PUBLISHER_KEY"));

    if (UpdateCopy::isRunningAsUpdateCopy())
        return UpdateCopy::run(app.arguments(), verifier, prompter);

    if (app.arguments().value(1) == QLatin1String("--update")) {
        UpdateCheck check({QUrl(app.arguments().value(2)), QApplication::applicationFilePath(), verifier, &prompter});
        QObject::connect(&check, &UpdateCheck::finished, &app,
                         [](bool started) { QApplication::exit(started ? 0 : 1); });
        check.start(UpdateCheck::Mode::Download);
        return QApplication::exec();
    }

    // The start-up's own removal of what an update left behind.
    removeUpdateLeftovers(DataFolders::local(folder));
    QFile started(folder + QStringLiteral("started.txt"));
    if (!started.open(QIODevice::WriteOnly))
        return 1;
    started.write(releaseMarker(QApplication::applicationFilePath()) + '\n' + QDir::currentPath().toUtf8() + '\n');
    return 0;
}
