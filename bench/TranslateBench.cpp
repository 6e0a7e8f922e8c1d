/*
 * Times the translation of a whole window and of a single text against a generated translation
 * file. The fixture starts a main window, collects the texts found in it, writes a file that maps
 * each usable text to a changed form and back, and then installs itself as the source of the
 * translation choice. The benchmarks change only its language, which is read afresh each time the
 * choice is asked for.
 */
#include "app/TfrmMain.h"
#include "common/Translate.h"
#include "history/ToolkitTexts.h"
#include "history/TranslateForm.h"
#include "tests/app/FakeWindowServices.h"
#include "tests/app/PortableInstall.h"
#include "tests/app/WindowUnderTest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSet>

#include <benchmark/benchmark.h>

// Translating the main window, as after the settings dialog closed with OK, from a file of
// 2,000 entries: every text the window shows has a translation, and the translation's own
// entry leads back, so each pass changes every text again as the first one does.
// BM_TranslateText times one look-up: with "English" nothing is read at all.
namespace {

QStringList textsOf(QWidget *window)
{
    QSet<QString> texts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        texts << widget->toolTip() << widget->accessibleName();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
    }
    for (QAction *action : window->findChildren<QAction *>())
        texts << action->text();
    // A null QString equals an empty one, so this drops the entry left by widgets and actions
    // without text.
    texts.remove(QString());
    return QStringList(texts.cbegin(), texts.cend());
}

void writeFlippingFile(const QString &path, const QStringList &texts, int entries)
{
    QStringList lines{QStringLiteral("[Strings]")};
    for (const QString &text : texts) {
        // An equals sign separates a text from its translation and a line break ends the entry, so
        // a text holding either cannot be written as a key.
        if (text.contains(u'=') || text.contains(u'\n'))
            continue;
        // "Open" yields "Open=Ü Open" and "Ü Open=Open": one pass changes it, the next restores
        // it.
        lines << text + QStringLiteral("=Ü ") + text << QStringLiteral("Ü ") + text + QLatin1Char('=') + text;
    }
    // The section header counts as a line, so for 2000 entries the filling stops at 2001 lines. No
    // filler is added if the texts alone reach that.
    for (int i = 0; lines.size() <= entries; ++i)
        lines << QStringLiteral("Filler text number %1=Fülltext Nummer %1").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The byte order mark of little-endian UTF-16; the text follows at two bytes per code unit.
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class TranslateBench : public FakeWindowServices, public PortableInstall
{
public:
    TranslateBench()
    {
        writeSettings({}, true);
        window = WindowUnderTest(programFolder(), services());
        window->resize(1000, 800);
        window->show();
        QApplication::processEvents();
        // Needs the window already shown, because the file is built from its texts, and runs
        // before the choice source is set, so that they are collected before "Bench" is chosen.
        writeFlippingFile(settingsFolder() + QStringLiteral("Bench.clf"), textsOf(window.get()), 2000);
        setTranslationChoiceSource([this] { return TranslationChoice{language, settingsFolder()}; });
    }
    // The installed source captures this object, so it is replaced before the members it reads are
    // destroyed.
    ~TranslateBench() { setTranslationChoiceSource({}); }

    QString language = QStringLiteral("Bench");
    WindowUnderTest window;
};

void BM_TranslateMainWindow(benchmark::State &state)
{
    TranslateBench bench;
    for (auto _ : state) {
        TranslateForm(bench.window.get());
        TranslateToolkitTexts();
    }
}

void BM_TranslateText(benchmark::State &state)
{
    TranslateBench bench;
    if (state.range(0) == 0)
        bench.language = QStringLiteral("English");
    const QString text = QStringLiteral("Settings");
    for (auto _ : state)
        benchmark::DoNotOptimize(TranslateText(text));
    state.SetLabel(bench.language.toStdString());
}

} // namespace

BENCHMARK(BM_TranslateMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TranslateText)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
