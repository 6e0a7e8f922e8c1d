#include "capture/StoredCopiesZipping.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Converting a data folder of n stored files of 100 KB each to zipped storage, and back.
// The files hold words of random letters: text that Deflate shrinks to about two thirds,
// as documents do. Each round starts from the same folder, made outside the timing.
namespace {

constexpr qint64 FileBytes = 100 * 1024;

QByteArray storedText(quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray text;
    text.reserve(FileBytes);
    while (text.size() < FileBytes) {
        const int letters = int(random.bounded(2, 10));
        for (int i = 0; i < letters; ++i)
            text.append(char('a' + random.bounded(26)));
        text.append(random.bounded(12) == 0 ? '\n' : ' ');
    }
    text.truncate(FileBytes);
    return text;
}

QString fillDataFolder(const QTemporaryDir &dir, int files)
{
    const QString data = dir.path() + QStringLiteral("/data/");
    QDir(data).removeRecursively();
    QDir().mkpath(data + QStringLiteral("QuillonSettings"));
    for (int n = 0; n < files; ++n) {
        QFile file(data + QStringLiteral("stored%1.txt").arg(n));
        file.open(QIODevice::WriteOnly);
        file.write(storedText(quint32(n)));
    }
    return data;
}

void BM_ZipConversion(benchmark::State &state)
{
    const int files = int(state.range(0));
    const bool zipping = state.range(1) == 1;
    QTemporaryDir dir;
    const std::atomic_bool cancel = false;
    for (auto _ : state) {
        state.PauseTiming();
        const QString data = fillDataFolder(dir, files);
        if (!zipping)
            ConvertStoredCopies(data, StorageForm::Zipped, cancel);
        state.ResumeTiming();
        const ZipConversionOutcome outcome =
            ConvertStoredCopies(data, zipping ? StorageForm::Zipped : StorageForm::Plain, cancel);
        if (outcome.end != ZipConversionOutcome::End::Finished || outcome.converted != files)
            state.SkipWithError("the conversion did not finish");
    }
    state.SetBytesProcessed(state.iterations() * files * FileBytes);
    state.SetLabel(zipping ? "zip" : "unzip");
}
BENCHMARK(BM_ZipConversion)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
