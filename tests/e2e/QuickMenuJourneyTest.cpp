/*
 * Opens the quick menu by hot key or by the cli's popup command, walks it with keys and checks
 * what the chosen item does. PasteTarget is a separate process that writes its text to a file,
 * where the test can read what was pasted. The order matters: items are added first, then the
 * editor takes the focus, and only then does the menu open. openMenuAndType() notices the menu by
 * the growing number of the program's visible windows.
 */
#include "RunningProgram.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
const QString xdotool = QStringLiteral("xdotool");

// An editor of another program, which has the keyboard focus when the quick menu opens.
class PasteTarget
{
public:
    // Keeps a reference to the program, which therefore has to outlive the editor; here the
    // fixture owns the one and the test body the other.
    explicit PasteTarget(const RunningProgram &program) : m_program(program)
    {
        m_output = program.home() + QStringLiteral("/pasted.txt");
        m_process.setProcessEnvironment(program.environment());
        m_process.start(QStringLiteral(TUCKLO_BIN_DIR "/tucklo_paste_target"), {m_output});
        m_window = program.waitForWindow(QStringLiteral("^Paste target$"));
    }
    // Waits after the kill, so that the process is gone before its QProcess is destroyed.
    ~PasteTarget()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString window() const { return m_window; }
    void takeFocus() const
    {
        m_program.run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    }
    // A file that does not exist yet reads as empty text, so callers can poll this from the start.
    QString text() const
    {
        QFile file(m_output);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    const RunningProgram &m_program;
    QProcess m_process;
    QString m_output;
    QString m_window;
};

class QuickMenuJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program.withoutHelpItem();
        m_program.start();
        ASSERT_FALSE(m_program.waitForWindow(mainWindowTitle).isEmpty());
        // Changed in the running program: the key is taken at once.
        m_program.setSetting(QStringLiteral("General Settings"), QStringLiteral("HotKey"),
                             QStringLiteral("CTRL+ALT+V"));
    }

    void add(const QString &text) { m_program.cli({QStringLiteral("add"), text}); }

    // xdotool prints one window id per line, so the line breaks give the count. The main window
    // counts too if it is visible, which is why callers compare with an earlier count.
    int visibleProgramWindows()
    {
        const QByteArray ids = m_program.run(
            xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(m_program.process().processId())});
        return int(ids.count('\n'));
    }

    // Opens the menu, waits until it shows, and types the keys into it one by one.
    void openMenuAndType(const std::function<void()> &open, const QStringList &keys)
    {
        // Taken before open(), or a menu that shows quickly would already be in the count and the
        // wait would fail.
        const int before = visibleProgramWindows();
        open();
        ASSERT_TRUE(RunningProgram::waitUntil([&] { return visibleProgramWindows() > before; }, 5000))
            << "the quick menu did not show";
        for (const QString &key : keys) {
            QThread::msleep(150);
            // No window is named, so the key goes wherever the keyboard input goes at that moment,
            // as a user's would.
            m_program.run(xdotool, {QStringLiteral("key"), key});
        }
    }
    void pressHotKey() const { m_program.run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+alt+v")}); }

    RunningProgram m_program;
};

TEST_F(QuickMenuJourney, TheHotKeyMenuPastesTheChosenItemIntoTheEditorThatHadTheFocus)
{
    // Added oldest first, so "Last Used" lists third, second, first.
    for (const char *text : {"first words", "second words", "third words"})
        add(QLatin1String(text));
    PasteTarget editor(m_program);
    ASSERT_FALSE(editor.window().isEmpty());
    editor.takeFocus();

    // "Last Used", its second entry.
    openMenuAndType([this] { pressHotKey(); },
                    {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return editor.text() == QLatin1String("second words"); }, 5000))
        << editor.text().toStdString();

    // Without the key: the command a desktop shortcut runs; Esc closes the menu unused.
    openMenuAndType([this] { m_program.cli({QStringLiteral("popup")}); }, {QStringLiteral("Escape")});
    // One Down fewer than before: the paste made "second words" the last used item, so it now
    // stands first. It is pasted behind the earlier text, hence the doubled words below.
    openMenuAndType([this] { m_program.cli({QStringLiteral("popup")}); },
                    {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});
    EXPECT_TRUE(
        RunningProgram::waitUntil([&] { return editor.text() == QLatin1String("second wordssecond words"); }, 5000))
        << editor.text().toStdString();

    m_program.terminate();
    EXPECT_EQ(m_program.waitForExit(), 0);
}

TEST_F(QuickMenuJourney, APictureChosenFromTheMenuIsOfferedAsAPicture)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    m_program.copyWithXclip(picture);
    ASSERT_EQ(m_program.waitForCount(1).size(), 1);
    // Puts the picture in second place, so the same keys as in the test above reach it.
    add(QStringLiteral("newer text"));
    PasteTarget editor(m_program);
    editor.takeFocus();

    openMenuAndType([this] { pressHotKey(); },
                    {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
    // TARGETS is the list of formats the clipboard's owner offers; the check is on that offer and
    // not on the editor's text.
    const auto targets = [this] {
        return QString::fromUtf8(m_program.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                                        QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                                        QStringLiteral("TARGETS")}));
    };
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return targets().contains(QStringLiteral("image/png")); }, 5000))
        << targets().toStdString();

    m_program.terminate();
    EXPECT_EQ(m_program.waitForExit(), 0);
}

} // namespace
