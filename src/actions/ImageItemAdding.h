#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>

class PictureCapture;
class Prompter;
class QWidget;

// "Add Image Item": freezes the screen, lets the user drag a rectangle over the frozen
// picture in the full-screen capture window, keeps the region as a picture item and
// copies it back to the clipboard. The main window stays hidden meanwhile, so it is
// neither in the picture nor in the way.
class ImageItemAdding : public QObject
{
    Q_OBJECT

public:
    // The steps that need a real screen; tests replace them.
    struct ScreenSteps
    {
        std::function<QImage()> freezeScreen;                      // the whole screen, pixel for pixel
        std::function<bool(const QImage &, QRect &)> chooseRegion; // the capture window
        int settleMs = 250; // how long the screen gets to redraw once the window is hidden
    };

    ImageItemAdding(QWidget &mainWindow, PictureCapture &pictures, Prompter &prompter,
                    std::function<void(qint64 id)> copyBack, QObject *parent = nullptr);

    void setScreenSteps(const ScreenSteps &steps) { m_steps = steps; }

    void AddImageItem();

    // The instruction shown before the capture window opens.
    static QString startText();
    // The screen under the mouse pointer, or the primary one.
    static QImage grabScreen();

signals:
    // A region became a picture item (or found its twin) and went to the clipboard.
    void pictureAdded(qint64 id);

private:
    void hideMainWindow();
    void addRegion(const QImage &frozen, const QRect &region);

    QWidget &m_mainWindow;
    PictureCapture &m_pictures;
    Prompter &m_prompter;
    std::function<void(qint64)> m_copyBack;
    ScreenSteps m_steps;
};
