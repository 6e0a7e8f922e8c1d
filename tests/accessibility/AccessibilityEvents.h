#pragma once

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>

// Records the focus events the program sends to assistive tools, as the AT-SPI bridge
// would pass them on: the object, and the name and role of the interface the event
// names (a card or a cell when it names a child). The bridge must be on; it is when the
// test program runs under with-accessibility-bus.
class AccessibilityEvents
{
public:
    struct Focus
    {
        QPointer<QObject> object;
        QString name;
        QAccessible::Role role;
        bool objectHadFocus; // the object was the focused widget when the event came
    };

    AccessibilityEvents()
    {
        s_recorder = this;
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~AccessibilityEvents()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_recorder = nullptr;
    }

    // Waits for the bridge to switch on; false when it never does.
    static bool bridgeOn()
    {
        for (int waited = 0; waited < 10000 && !QAccessible::isActive(); waited += 50)
            QTest::qWait(50);
        return QAccessible::isActive();
    }

    QList<Focus> focus;

private:
    static void record(QAccessibleEvent *event)
    {
        if (!s_recorder || event->type() != QAccessible::Focus)
            return;
        QAccessibleInterface *named = event->accessibleInterface();
        s_recorder->focus.append({event->object(), named ? named->text(QAccessible::Name) : QString(),
                                  named ? named->role() : QAccessible::NoRole,
                                  event->object() == QApplication::focusWidget()});
    }

    static inline AccessibilityEvents *s_recorder = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};
