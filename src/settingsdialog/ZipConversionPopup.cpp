/*
 * Runs a conversion on a worker thread while a modal progress dialog stays responsive in a local
 * event loop. The worker sees cancellation through an atomic flag and sends its progress back as
 * queued calls. The caller is blocked until the worker has ended.
 */
#include "ZipConversionPopup.h"

#include "common/Translate.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>

ZipConversionOutcome ZipConversionPopup::run(const Conversion &conversion)
{
    // The range 0 to 0 shows a busy bar until the first report brings a total.
    QProgressDialog progress(TranslateText(QStringLiteral("Converting the stored items...")),
                             TranslateText(QStringLiteral("Cancel")), 0, 0, m_owner);
    progress.setObjectName(QStringLiteral("frmZipConversion"));
    progress.setWindowTitle(QStringLiteral("Tucklo"));
    progress.setAccessibleName(TranslateText(QStringLiteral("Converting the stored items")));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    // Otherwise the dialog would reset itself on reaching its maximum, say 5 of 5, before the
    // worker is done.
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);

    std::atomic_bool cancel = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&progress, &cancel] {
        cancel = true;
        progress.setLabelText(TranslateText(QStringLiteral("Stopping after the item being converted...")));
    });
    const ZipConversionProgress report = [&progress](int done, int total) {
        // Widgets may be touched only from their own thread, hence the queued call.
        QMetaObject::invokeMethod(
            &progress,
            [&progress, done, total] {
                progress.setMaximum(total);
                progress.setValue(done);
                progress.setLabelText(
                    TranslateText(QStringLiteral("Converting the stored items: %1 of %2")).arg(done).arg(total));
            },
            Qt::QueuedConnection);
    };

    ZipConversionOutcome outcome;
    const std::unique_ptr<QThread> worker(
        QThread::create([&outcome, &conversion, &cancel, &report] { outcome = conversion(cancel, report); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    worker->start();
    loop.exec();
    // finished is emitted just before the thread really ends; the locals it uses must last until
    // then.
    worker->wait();
    return outcome;
}
