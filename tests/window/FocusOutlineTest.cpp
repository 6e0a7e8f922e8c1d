/*
 * Checks by pixel colour that a FocusOutline marks the control that has the focus. The fixture
 * shows a window whose button and list have their own borders removed; the tests move the focus,
 * let events run, and ask outlined to compare a grabbed picture with the highlight colour. No test
 * calls the FocusOutline directly: it only has to exist while the focus moves.
 */
#include "window/FocusOutline.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A window of controls whose look draws no focus frame of its own; the one with the focus
// must show it all the same, and the others must not.
class FocusOutlineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&m_window);
        m_button = new QToolButton(&m_window);
        m_button->setText(QStringLiteral("Flat"));
        m_button->setAutoRaise(true);
        m_button->setFocusPolicy(Qt::StrongFocus);
        m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
        m_list = new QListWidget(&m_window);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->addItems({QStringLiteral("one"), QStringLiteral("two")});
        m_box = new QLineEdit(&m_window);
        layout->addWidget(m_button);
        layout->addWidget(m_list);
        layout->addWidget(m_box);
        m_window.resize(400, 120);
        m_window.show();
        // Focus is reported only for a widget in the active window, so activation is requested and
        // events are processed before a test sets the focus.
        m_window.activateWindow();
        QApplication::processEvents();
    }

    // Samples two opposite corners for the whole frame: a 100 by 30 picture is read at (0, 0) and
    // (99, 29), and both must have the highlight colour.
    static bool outlined(QWidget *widget)
    {
        const QImage picture = widget->grab().toImage();
        const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
        const QPoint corners[] = {{0, 0}, {picture.width() - 1, picture.height() - 1}};
        for (const QPoint corner : corners) {
            if (picture.pixelColor(corner).rgb() != highlight.rgb())
                return false;
        }
        return true;
    }

    QWidget m_window;
    // The window is the parent of the three controls and deletes them.
    QToolButton *m_button = nullptr;
    QListWidget *m_list = nullptr;
    QLineEdit *m_box = nullptr;
    FocusOutline m_outline;
};

TEST_F(FocusOutlineTest, OnlyTheFocusedControlIsOutlined)
{
    for (QWidget *focused : {static_cast<QWidget *>(m_button), static_cast<QWidget *>(m_list)}) {
        focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        EXPECT_TRUE(outlined(focused)) << focused->metaObject()->className();
        for (QWidget *other : {static_cast<QWidget *>(m_button), static_cast<QWidget *>(m_list)}) {
            if (other != focused)
                EXPECT_FALSE(outlined(other)) << other->metaObject()->className();
        }
    }
}

TEST_F(FocusOutlineTest, AViewWithoutAFrameShowsTheOutlineOverItsItems)
{
    m_list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Grabbing the viewport draws only it and its children, so an outline painted on the list
    // around it would not be seen here.
    EXPECT_TRUE(outlined(m_list->viewport()));
}

} // namespace
