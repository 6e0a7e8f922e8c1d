/*
 * Turns one JSON request into work on the open history session and one JSON reply. handle() picks
 * the method by the command text; the adding commands build a clipboard snapshot and send it
 * through the capture dispatcher, the others call the session's settings, copy-back, deletion or
 * maintenance jobs. Each reply carries "ok", and refusals also carry "error". Commands that start
 * longer work spin a local event loop until it ends, so the reply is complete when handle()
 * returns, although other events are served in the meantime.
 */
#include "CliRequestHandler.h"

#include "DataMaintenance.h"
#include "HistorySession.h"

#include "actions/ItemCopyBack.h"
#include "actions/ItemDeleter.h"
#include "capture/CaptureDispatcher.h"
#include "capture/ZipConversionRunner.h"
#include "common/TuckloError.h"
#include "settings/SettingsStore.h"
#include "store/DataImport.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

namespace {
QJsonObject failure(const QString &message)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

// The reply of a single capture. An ID of 0 means that nothing was stored, which still counts as
// "ok": the request was carried out, and the message tells why no item came of it.
QJsonObject outcome(qint64 id)
{
    QJsonObject reply{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}};
    if (id == 0)
        reply.insert(
            QStringLiteral("message"),
            QStringLiteral("Nothing was kept: capture is switched off, the settings exclude it, or it is empty."));
    return reply;
}

// Waits, without taking user input, until a capture pass that runs (a copy caught just
// before) has finished.
void waitUntilIdle(CaptureDispatcher &dispatcher)
{
    // Asked again after each wait, because another pass may have begun by the time the loop
    // returns.
    while (dispatcher.isBusy()) {
        QEventLoop loop;
        QObject::connect(&dispatcher, &CaptureDispatcher::passFinished, &loop, &QEventLoop::quit);
        QObject::connect(&dispatcher, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Timers, sockets and posted events still run here; only mouse and keyboard input is held
        // back.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Line breaks as the clipboard layer presents them.
QString withCrLf(QString text)
{
    // Everything is brought to a single LF first, then widened. "a\r\nb\rc" becomes "a\nb\rc",
    // then "a\nb\nc", then "a\r\nb\r\nc". Widening LF directly would turn an existing CRLF into
    // "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}
} // namespace

QJsonObject CliRequestHandler::handle(const QJsonObject &request)
{
    // A missing or non-text command reads as an empty string and ends at the "unknown command"
    // reply.
    const QString command = request.value(QStringLiteral("command")).toString();
    // Nothing may land in the data folder while its stored copies change form.
    if (m_session.convertingStoredCopies())
        return failure(QStringLiteral("Tucklo is converting its stored items; try again when it has finished"));
    // A TuckloError from any command becomes an ordinary failure reply; exceptions of other types
    // pass through to the caller.
    try {
        if (command == QLatin1String("add"))
            return add(request);
        if (command == QLatin1String("addBatch"))
            return addBatch(request);
        if (command == QLatin1String("addFile"))
            return addFile(request);
        if (command == QLatin1String("set"))
            return set(request);
        if (command == QLatin1String("delete"))
            return deleteItems(request);
        if (command == QLatin1String("copy"))
            return copy(request);
        if (command == QLatin1String("popup"))
            return popup();
        if (command == QLatin1String("checkData"))
            return checkData();
        if (command == QLatin1String("import"))
            return importData(request);
        if (command == QLatin1String("zip"))
            return zip(request);
        return failure(QStringLiteral("unknown command \"%1\"").arg(command));
    } catch (const TuckloError &error) {
        return failure(error.message());
    }
}

// Takes the same path as text caught on the clipboard, so the capture rules and settings apply to
// it as well.
QJsonObject CliRequestHandler::add(const QJsonObject &request)
{
    ClipboardSnapshot snapshot;
    snapshot.hasText = true;
    snapshot.text = withCrLf(request.value(QStringLiteral("text")).toString());
    return outcome(m_session.dispatcher().HandleSnapshot(snapshot));
}

QJsonObject CliRequestHandler::addBatch(const QJsonObject &request)
{
    const QJsonValue texts = request.value(QStringLiteral("texts"));
    // Without this check a missing list would pass as an empty one and be answered as a batch that
    // added nothing.
    if (!texts.isArray())
        return failure(QStringLiteral("no texts given"));
    CaptureDispatcher &dispatcher = m_session.dispatcher();
    // A pass already under way must end before the ID counter is read below; an item it stored
    // later would otherwise look like one of the batch.
    waitUntilIdle(dispatcher);

    // IDs are never given twice: one below the counter was there before the batch, and one
    // met again in the batch is the duplicate of an earlier text of it.
    const qint64 firstNewId = m_session.itemTable().nextId();
    // The new IDs met so far; its size is the "added" count. With firstNewId 10, the results 10,
    // 10, 4 and 0 give one added, two duplicates (the second 10, and 4 from before the batch) and
    // one refused.
    QSet<qint64> added;
    int duplicates = 0;
    int refused = 0;
    // Each beginBatch() is matched by one endBatch(), on the normal path below and in the catch
    // block alike.
    dispatcher.beginBatch();
    try {
        for (const QJsonValue &text : texts.toArray()) {
            ClipboardSnapshot snapshot;
            snapshot.hasText = true;
            // An entry that is not a JSON string reads as empty text here.
            snapshot.text = withCrLf(text.toString());
            const qint64 id = dispatcher.HandleSnapshot(snapshot);
            if (id == 0)
                ++refused;
            else if (id >= firstNewId && !added.contains(id))
                added.insert(id);
            else
                ++duplicates;
        }
    } catch (...) {
        // Closes the batch without waiting for the write, then lets handle() word the error. The
        // callback does nothing because no one waits for it on this path.
        dispatcher.endBatch([] {});
        throw;
    }
    // Answered once what the batch kept is on the disk.
    struct Waiting
    {
        // Set by the callback even when no loop exists yet, so a write that completes inside
        // endBatch() is not waited for.
        bool written = false;
        // Becomes null by itself when the loop below goes out of scope, so a late callback does
        // not quit a dead loop.
        QPointer<QEventLoop> loop;
    };
    // Shared with the callback, which may be kept longer than this call lasts; a plain local would
    // then be gone.
    auto waiting = std::make_shared<Waiting>();
    dispatcher.endBatch([waiting] {
        waiting->written = true;
        if (waiting->loop)
            waiting->loop->quit();
    });
    // False when the callback has already run; a loop started then would wait for a quit that had
    // come and gone.
    if (!waiting->written) {
        QEventLoop loop;
        waiting->loop = &loop;
        QObject::connect(&dispatcher, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("added"), added.size()},
            {QStringLiteral("duplicates"), duplicates},
            {QStringLiteral("refused"), refused}};
}

QJsonObject CliRequestHandler::addFile(const QJsonObject &request)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    const QFileInfo info(path);
    // A relative path would be resolved against the working directory of this program, not that of
    // whoever sent the request.
    if (path.isEmpty() || info.isRelative())
        return failure(QStringLiteral("the path must be absolute"));
    if (!info.exists())
        return failure(QStringLiteral("no file or folder at %1").arg(path));
    ClipboardSnapshot snapshot;
    snapshot.hasFileList = true;
    // cleanPath() removes "." and ".." parts and doubled separators, so "/a/./b/../c" is stored as
    // "/a/c".
    snapshot.filePaths = {QDir::cleanPath(info.absoluteFilePath())};
    return outcome(m_session.dispatcher().HandleSnapshot(snapshot));
}

QJsonObject CliRequestHandler::set(const QJsonObject &request)
{
    // Section and key are trimmed, the value is not, since blanks in it may be meant. A value sent
    // as a JSON number or boolean reads as an empty string; it has to come as text.
    const QString section = request.value(QStringLiteral("section")).toString().trimmed();
    const QString key = request.value(QStringLiteral("key")).toString().trimmed();
    const QString value = request.value(QStringLiteral("value")).toString();
    // Checked before anything is written, so a refused entry leaves the settings untouched.
    if (const std::optional<QString> refusal = SettingsStore::entryRefusal(section, key, value))
        return failure(QStringLiteral("the setting was not changed: %1").arg(*refusal));

    if (!m_session.changeSetting(section, key, value))
        return failure(QStringLiteral("the settings could not be saved"));
    return {{QStringLiteral("ok"), true}};
}

QJsonObject CliRequestHandler::copy(const QJsonObject &request)
{
    // A missing ID, or one that is not a whole number, reads as 0.
    const qint64 id = request.value(QStringLiteral("id")).toInteger();
    // As the hot-key menu copies: a picture goes as a picture unless a file manager is in front.
    const CopyBackResult result = m_session.copyBack().CopyItemToClipboard(id, true);
    switch (result.outcome) {
    case CopyBackResult::Outcome::Copied:
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("id"), id},
                {QStringLiteral("copiedAs"), result.copiedAs},
                {QStringLiteral("types"), QJsonArray::fromStringList(result.offeredTypes)}};
    case CopyBackResult::Outcome::NoStoredCopy:
        return failure(QStringLiteral("the stored copy of item %1 is missing; the clipboard is unchanged").arg(id));
    case CopyBackResult::Outcome::Cancelled:
        return failure(QStringLiteral("the copy was cancelled"));
    // Leaves the switch for the shared return below, which also gives the function a result after
    // the last case.
    case CopyBackResult::Outcome::NoItem:
        break;
    }
    return failure(QStringLiteral("there is no item %1").arg(id));
}

QJsonObject CliRequestHandler::popup()
{
    // The opener is empty until setQuickMenuOpener() is called, and calling an empty std::function
    // throws std::bad_function_call.
    if (!m_popupQuickMenu)
        return failure(QStringLiteral("the quick menu cannot be opened: Tucklo has no window"));
    m_popupQuickMenu();
    return {{QStringLiteral("ok"), true}};
}

QJsonObject CliRequestHandler::zip(const QJsonObject &request)
{
    const QJsonValue zipped = request.value(QStringLiteral("zipped"));
    // toBool() would read a missing or misspelt value as false and convert the whole store to the
    // plain form.
    if (!zipped.isBool())
        return failure(QStringLiteral("say whether the stored items are to be zipped"));
    // As the settings dialog's OK does: the setting is saved first, then every stored copy
    // follows it; a run that did not finish is finished.
    SettingsStore &settings = m_session.settings();
    settings.write(SettingKeys::ZipFolder, zipped.toBool());
    // Returns before any stored copy is touched, so a failed save starts no conversion.
    if (!m_session.saveSettings())
        return failure(QStringLiteral("the settings could not be saved"));
    QuietZipConversionRunner runner;
    const ZipConversionOutcome outcome =
        m_session.convertStoredCopies(zipped.toBool() ? StorageForm::Zipped : StorageForm::Plain, runner);
    // Anything but a finished run makes "ok" false, yet the counts and the list of copies left
    // alone are still reported.
    const bool finished = outcome.end == ZipConversionOutcome::End::Finished;
    QJsonObject reply{{QStringLiteral("ok"), finished},
                      {QStringLiteral("zipped"), zipped.toBool()},
                      {QStringLiteral("dataFolder"), m_session.folders().dataFolder},
                      {QStringLiteral("converted"), outcome.converted},
                      {QStringLiteral("total"), outcome.total},
                      {QStringLiteral("leftAsTheyAre"), QJsonArray::fromStringList(outcome.leftAsTheyAre)}};
    if (!finished)
        reply.insert(QStringLiteral("error"),
                     QStringLiteral("the conversion stopped after %1 of %2 items: %3; every item can still be used, "
                                    "and running it again finishes it")
                         .arg(outcome.converted)
                         .arg(outcome.total)
                         .arg(outcome.error));
    return reply;
}

QJsonObject CliRequestHandler::deleteItems(const QJsonObject &request)
{
    // A missing list, or a value that is not an array, gives an empty array and is refused after
    // the loop.
    const QJsonArray given = request.value(QStringLiteral("ids")).toArray();
    QList<qint64> ids;
    for (const QJsonValue &value : given) {
        // Whole numbers arrive as 64-bit integers; a fraction or a number past the 64-bit
        // range gives 0 here rather than a rounded ID.
        const qint64 id = value.isDouble() ? value.toInteger(0) : 0;
        // One bad ID refuses the whole request. Nothing has been deleted by then, because deletion
        // starts only after the loop: [3, 2.5] leaves item 3 in place.
        if (id < 1)
            return failure(QStringLiteral("item IDs are whole numbers from 1 up"));
        ids.append(id);
    }
    if (ids.isEmpty())
        return failure(QStringLiteral("no item IDs given"));

    // The rules of "Delete Selected", without its question.
    const DeletionResult result = m_session.itemDeleter().deleteItems(ids);
    const auto idArray = [](const QList<qint64> &list) {
        QJsonArray array;
        for (qint64 id : list)
            array.append(id);
        return array;
    };
    // Only real failures make "ok" false. Protected and unknown items are listed for the caller
    // but do not count as errors, and the items that were deleted are listed even when others
    // failed.
    QJsonObject reply{{QStringLiteral("ok"), result.failures.isEmpty()},
                      {QStringLiteral("deleted"), idArray(result.deleted)},
                      {QStringLiteral("keptProtected"), idArray(result.keptProtected)},
                      {QStringLiteral("unknown"), idArray(result.unknown)}};
    if (!result.failures.isEmpty()) {
        QJsonArray failures;
        for (const DeletionResult::Failure &failure : result.failures)
            failures.append(
                QJsonObject{{QStringLiteral("id"), failure.id}, {QStringLiteral("error"), failure.message}});
        reply.insert(QStringLiteral("failed"), failures);
        reply.insert(QStringLiteral("error"), deletionFailureText(result));
    }
    return reply;
}

namespace {
// Runs the event loop, without user input, until the job has finished.
template <typename Job>
void waitUntilFinished(Job &job)
{
    // A job that ended before this call has already sent its finished signal; waiting for it would
    // never return.
    if (!job.isRunning())
        return;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QJsonArray idList(const QList<qint64> &ids)
{
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    return array;
}
} // namespace

QJsonObject CliRequestHandler::checkData()
{
    DataCheckJob &job = DataMaintenance::of(m_session).dataCheck();
    SettingsStore &settings = m_session.settings();
    // The settings are read once, at the start. A refusal is possible because the wait below
    // serves other events, so a second request can arrive while the first still runs.
    if (!job.start(settings.read(SettingKeys::ZipFolder), settings.read(SettingKeys::FileVersionsToKeep)))
        return failure(QStringLiteral("a data check is running already"));
    waitUntilFinished(job);
    // Read only after the wait, when the job has filled it in.
    const DataCheckJob::Report &report = job.report();
    QJsonArray removed;
    // "trashedTo" is JSON null when the removal has no path in the trash, so a reader can tell
    // that case from a real path.
    for (const DataCheck::Removal &removal : report.removals)
        removed.append(QJsonObject{{QStringLiteral("path"), removal.path},
                                   {QStringLiteral("trashedTo"), removal.trashedPath.isEmpty()
                                                                    ? QJsonValue(QJsonValue::Null)
                                                                    : QJsonValue(removal.trashedPath)}});
    QJsonArray icons;
    for (int index : report.removedIcons)
        icons.append(index);
    QJsonObject reply{{QStringLiteral("ok"), report.error.isEmpty()},
                      {QStringLiteral("problems"), report.problems},
                      {QStringLiteral("deletedItems"), idList(report.deletedItems)},
                      {QStringLiteral("removed"), removed},
                      {QStringLiteral("removedIcons"), icons}};
    // The lists above stay in the reply beside the error, so what was done before the check
    // stopped is not lost.
    if (!report.error.isEmpty())
        reply.insert(QStringLiteral("error"), report.error);
    return reply;
}

QJsonObject CliRequestHandler::importData(const QJsonObject &request)
{
    const QString folder = request.value(QStringLiteral("folder")).toString();
    // The folder is checked against the data folder in use before the job starts, so a refused
    // folder sets nothing going.
    if (const std::optional<QString> refusal = DataImport::refusal(folder, m_session.folders().dataFolder))
        return failure(*refusal);
    DataImportJob &job = DataMaintenance::of(m_session).dataImport();
    if (!job.start(folder))
        return failure(QStringLiteral("an import is running already"));
    waitUntilFinished(job);
    const DataImportJob::Report &report = job.report();
    QJsonArray renamed;
    // Pairs of the old and the new name.
    for (const auto &[from, to] : report.renamed)
        renamed.append(QJsonObject{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
    // A cancelled import is not "ok" even when it has no error text; the count, the IDs and the
    // renamed entries still tell what came in.
    QJsonObject reply{{QStringLiteral("ok"), report.error.isEmpty() && !report.cancelled},
                      {QStringLiteral("imported"), report.imported},
                      {QStringLiteral("total"), report.total},
                      {QStringLiteral("ids"), idList(report.ids)},
                      {QStringLiteral("renamed"), renamed},
                      {QStringLiteral("refused"), QJsonArray::fromStringList(report.refused)}};
    // Sent only for a row above 0; its absence means that the report names no row.
    if (report.stoppedAtRow > 0)
        reply.insert(QStringLiteral("stoppedAtRow"), report.stoppedAtRow);
    if (!report.error.isEmpty())
        reply.insert(QStringLiteral("error"), DataImportJob::summary(report));
    return reply;
}
