/*
 * Times how long the slider takes to show a first picture when the data folder is full of them.
 * The pictures are drawn into a temporary folder kept for the whole process, then copied into a
 * fresh installation, and a main window is started on it before timing begins. Each round triggers
 * the images entry, waits until a picture is set and lets the event loop paint. The count check
 * and the way back to the default view run with the timer paused.
 */
#include "StartupRun.h"

#include "quick/TfrmImageSlider.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAction>
#include <QColor>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

// From the "Images" entry to the first picture set in the slider and painted, with n
// pictures of 640x480 lying in the data folder.
namespace {

// Pictures with gradients and shapes, written once and copied into each installation.
const QString &picturesOf(int n)
{
    static QTemporaryDir folder;
    static int written = 0;
    // The counter is static, so a later call with a larger n draws only the missing pictures, and
    // one with a smaller n draws none.
    for (; written < n; ++written) {
        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 640, 480);
        // The modulo keeps the hue within 0 to 359: picture 10 gives 370, which becomes 10.
        sky.setColorAt(0, QColor::fromHsv(written * 37 % 360, 120, 230));
        sky.setColorAt(1, QColor::fromHsv(written * 53 % 360, 200, 90));
        painter.fillRect(picture.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int shape = 0; shape < 12; ++shape) {
            painter.setBrush(QColor::fromHsv((written + shape * 29) % 360, 160, 200, 160));
            painter.drawEllipse(QPointF((written * 13 + shape * 61) % 640, (written * 7 + shape * 43) % 480), 40.0,
                                25.0 + shape * 3);
        }
        painter.end();
        picture.save(folder.path() + QStringLiteral("/picture%1.png").arg(written), "PNG");
    }
    static const QString path = folder.path() + QLatin1Char('/');
    return path;
}

void BM_ImageSliderFirstPicture(benchmark::State &state)
{
    const int n = int(state.range(0));
    StartupRun::Installation installation([](ItemTable &) {});
    const QString pictures = picturesOf(n);
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("picture%1.png").arg(i);
        // Copies by number, so the data folder gets no more than n pictures even if the shared
        // folder holds more.
        QFile::copy(pictures + name, installation.dataFolder() + name);
    }
    WindowUnderTest window(installation.programFolder(), installation.services());
    window->show();
    QCoreApplication::processEvents();
    const NavigationActions &entries = window->frame().navigation()->actions();

    for (auto _ : state) {
        entries.images->trigger();
        TfrmImageSlider *slider = window->imageSlider();
        // The signal is waited for only while no picture is set; if trigger() had already set one,
        // the loop could wait for a signal that has passed.
        if (slider->shownPicture().isEmpty()) {
            QEventLoop untilShown;
            QObject::connect(slider, &TfrmImageSlider::pictureShown, &untilShown, &QEventLoop::quit);
            untilShown.exec();
        }
        QCoreApplication::processEvents(); // the picture painted
        state.PauseTiming();
        if (slider->pictureCount() != n)
            state.SkipWithError("the slider does not list every picture");
        entries.defaultView->trigger();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    window->closeForSessionEnd();
}

} // namespace

BENCHMARK(BM_ImageSliderFirstPicture)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
