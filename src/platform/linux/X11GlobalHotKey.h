#pragma once

#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>

#include <memory>

class X11Connection;

// The hot key as a passive grab of the key on the root window, with Caps Lock and Num Lock
// on or off, so that it works whatever their state. The presses arrive through Qt's own
// connection to the X server; without one (another platform) nothing can be grabbed.
class X11GlobalHotKey : public GlobalHotKey, private QAbstractNativeEventFilter
{
public:
    explicit X11GlobalHotKey(QObject *parent = nullptr);
    ~X11GlobalHotKey() override;

    bool grab(Qt::KeyboardModifiers modifiers, int key) override;
    void release() override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    std::unique_ptr<X11Connection> m_x;
    quint8 m_keycode = 0; // 0 while nothing is held
    quint16 m_modifiers = 0;
};
