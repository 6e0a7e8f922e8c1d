#pragma once

#include <QObject>

// A key combination that reaches the program whichever window has the focus.
class GlobalHotKey : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the combination (a Qt::Key, with Ctrl, Alt and Shift as modifiers) for this
    // program, in place of the one it held. False when the desktop refuses it (another
    // program holds it) or there is no desktop to ask; the program then holds none.
    virtual bool grab(Qt::KeyboardModifiers modifiers, int key) = 0;
    // Lets the combination go; harmless when none is held.
    virtual void release() = 0;

signals:
    void pressed();
};
