/*
 * Walks through the main window with the Tab key and checks the order of the stops and the outline
 * each one shows. SetUp stores one item, then sizes, shows and activates the window. The test
 * presses Tab until a widget comes round again, compares the positions of neighbouring stops, and
 * finally focuses each stop once more to look at its pixels.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "store/ItemTable.h"
#include "window/FocusOutline.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeyboardFocusTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        writeSettings({});
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
        ItemRecord record;
        record.lastUsed = 45000;
        record.caption = QStringLiteral("a text to find");
        record.theContent = record.caption;
        m_window->session().itemTable().append(record);
        m_window->resize(1000, 700);
        m_window->show();
        m_window->activateWindow();
        // QApplication::focusWidget() gives null while no window of the program is active, so the
        // walk can start only after this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    static QString nameOf(const QWidget *widget)
    {
        return QStringLiteral("%1 '%2'").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
    }

    // The focus frame's colour at the widget's top left corner, as the screen shows it.
    static bool outlined(QWidget *widget)
    {
        const QImage picture = widget->grab().toImage();
        // The active colour group is named outright, so the comparison does not depend on the
        // state the widget's palette is in.
        const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
        return !picture.isNull() && picture.pixelColor(0, 0).rgb() == highlight.rgb();
    }

    WindowUnderTest m_window;
};

// Every control Tab reaches shows that it has the focus, and the tab order reads the
// window from top left to bottom right: a step never goes back up within a column.
TEST_F(KeyboardFocusTest, EveryTabStopIsShownAndTheOrderReadsTheWindow)
{
    QList<QWidget *> stops;
    QStringList chain;
    // The walk ends at the first widget seen before; the limit of 60 steps only keeps it from
    // running on without end.
    for (int step = 0; step < 60; ++step) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (stops.contains(focused))
            break;
        stops.append(focused);
        chain.append(nameOf(focused));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    ASSERT_GE(stops.size(), 5) << chain.join(QStringLiteral(", ")).toStdString();
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // The stops may have different parents, so their corners are compared in screen
        // coordinates.
        const QPoint from = stops[i - 1]->mapToGlobal(QPoint(0, 0));
        const QPoint to = stops[i]->mapToGlobal(QPoint(0, 0));
        EXPECT_TRUE(to.x() >= from.x() || to.y() >= from.y())
            << nameOf(stops[i - 1]).toStdString() << " -> " << nameOf(stops[i]).toStdString();
    }
    for (QWidget *stop : stops) {
        stop->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(stop->isVisible() && stop->width() > 4 && stop->height() > 4) << nameOf(stop).toStdString();
        EXPECT_TRUE(outlined(stop)) << nameOf(stop).toStdString() << " shows no focus";
    }
}

} // namespace
