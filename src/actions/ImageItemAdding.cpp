/*
 * Takes a picture of the screen without the main window and keeps a region of it as an item.
 * AddImageItem() hides the window, freezes the screen, shows the instruction, lets the user choose
 * a region and passes it to addRegion(), which stores it, copies it back and then signals. The
 * steps that touch the screen are replaceable functions set up in the constructor.
 */
#include "ImageItemAdding.h"

#include "TfrmCaptureForm.h"
#include "capture/PictureCapture.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace {
QScreen *screenUnderPointer()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}
} // namespace

ImageItemAdding::ImageItemAdding(QWidget &mainWindow, PictureCapture &pictures, Prompter &prompter,
                                 std::function<void(qint64)> copyBack, QObject *parent)
    : QObject(parent), m_mainWindow(mainWindow), m_pictures(pictures), m_prompter(prompter),
      m_copyBack(std::move(copyBack))
{
    m_steps.freezeScreen = &ImageItemAdding::grabScreen;
    m_steps.chooseRegion = [](const QImage &picture, QRect &region) {
        return TfrmCaptureForm::Execute(picture, region, screenUnderPointer());
    };
}

QString ImageItemAdding::startText()
{
    return TranslateText(QStringLiteral(
        "Click \"OK\" to start. 1) Drag the mouse to define the borders or 2) Press the \"ESC\" key to cancel."));
}

QImage ImageItemAdding::grabScreen()
{
    QScreen *screen = screenUnderPointer();
    if (!screen)
        return {};
    // The screen's own pixels, whatever scale the desktop draws it at.
    QImage picture = screen->grabWindow(0).toImage();
    // With a ratio of 1, picture coordinates equal pixels. On a screen drawn at scale 2, a point
    // at 100 in the desktop's units is pixel 200, and the region is cut out in pixels.
    picture.setDevicePixelRatio(1.0);
    return picture;
}

void ImageItemAdding::AddImageItem()
{
    const bool wasVisible = m_mainWindow.isVisible();
    // The guard brings the window back on each way out, whether by cancelling, failure or an
    // exception. A window that was hidden at the start stays hidden.
    const auto restore = qScopeGuard([this, wasVisible] {
        if (wasVisible) {
            m_mainWindow.show();
            m_mainWindow.raise();
            m_mainWindow.activateWindow();
        }
    });
    if (wasVisible)
        hideMainWindow();

    // The screen is frozen before the instruction appears, otherwise that message would be in the
    // picture.
    const QImage frozen = m_steps.freezeScreen();
    if (frozen.isNull()) {
        m_prompter.inform(TranslateText(QStringLiteral("The screen could not be captured.")));
        return;
    }
    m_prompter.inform(startText());

    QRect region;
    if (!m_steps.chooseRegion(frozen, region) || region.width() == 0 || region.height() == 0)
        return;
    addRegion(frozen, region);
}

// The window is gone from the screen only once the server has unmapped it and the windows
// below have redrawn themselves.
void ImageItemAdding::hideMainWindow()
{
    m_mainWindow.hide();
    QDeadlineTimer settled(m_steps.settleMs);
    do {
        // User input is held back, so no click or key can start another command during the wait.
        // The body runs at least once, even with a settle time of 0.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    } while (!settled.hasExpired());
}

void ImageItemAdding::addRegion(const QImage &frozen, const QRect &region)
{
    const QImage picture = frozen.copy(region.intersected(frozen.rect()));
    if (picture.isNull())
        return;
    try {
        const qint64 id = m_pictures.CapturePicture(picture);
        if (id == 0)
            return; // the settings keep nothing from this program
        if (m_copyBack)
            m_copyBack(id);
        // Sent last: when storing or copying back throws a TuckloError, the message is shown and
        // listeners hear nothing.
        emit pictureAdded(id);
    } catch (const TuckloError &error) {
        m_prompter.inform(error.message());
    }
}
