/*
 * Lays out the application button, the status label and the "Active" box in one row and styles
 * them with a single sheet on the strip. setGlass rebuilds that sheet whenever the background
 * changes. A click on the button goes to openMainMenu, which pops up the menu given to the
 * constructor.
 */
#include "TopStrip.h"

#include "common/AppIcon.h"
#include "common/Translate.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

// The menu is kept as a plain pointer and is not reparented here, so it must stay alive for as
// long as the button can be clicked.
TopStrip::TopStrip(QMenu *mainMenu, QWidget *parent) : QWidget(parent), m_menu(mainMenu)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    setAccessibleName(TranslateText(QStringLiteral("Title bar")));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // May run before the children exist: the sheet finds the button by its object name once that
    // is set.
    setGlass(false);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("dxRibbon1ApplicationButton"));
    m_appButton->setText(QStringLiteral("Tucklo"));
    m_appButton->setIcon(AppIcon::icon());
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_appButton->setAccessibleName(QStringLiteral("Tucklo"));
    m_appButton->setToolTip(TranslateText(QStringLiteral("Main menu")));
    m_appButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(m_appButton, &QToolButton::clicked, this, &TopStrip::openMainMenu);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("cxLabel1"));
    m_status->setAccessibleName(TranslateText(QStringLiteral("Status")));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_active = new QCheckBox(TranslateText(QStringLiteral("Active")), this);
    m_active->setObjectName(QStringLiteral("cbActive"));
    m_active->setAccessibleName(m_active->text());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(12);
    layout->addWidget(m_appButton);
    // The stretch gives the label all spare width, which keeps the "Active" box at the right end.
    layout->addWidget(m_status, 1);
    layout->addWidget(m_active);
    setMinimumHeight(30);
}

void TopStrip::setGlass(bool glass)
{
    m_glass = glass;
    // As glass the strip lets the desktop show through, brighter towards its top edge.
    const QString background = glass
        ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(250, 252, 255, 120),"
                         " stop:1 rgba(225, 232, 244, 170))")
        : QStringLiteral("#eef2f8");
    // Only the background in %1 differs between the two looks. An alpha of 120 out of 255 at the
    // top is about 47% opaque, 170 at the bottom about 67%.
    setStyleSheet(QStringLiteral("#dxRibbon1 { background: %1; border-bottom: 1px solid #c5cfdd; }"
                                 "#dxRibbon1ApplicationButton { background: #2b579a; color: white; font-weight: bold;"
                                 " border: none; padding: 3px 14px 3px 8px; }"
                                 "#dxRibbon1ApplicationButton:hover { background: #3c6cb4; }"
                                 "#dxRibbon1ApplicationButton:pressed { background: #1e3f70; }")
                      .arg(background));
    // A strip the style has read before it was first shown keeps the rules of its former
    // sheet unless it is polished anew.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void TopStrip::setStatus(const QString &text)
{
    m_status->setText(text);
}

void TopStrip::openMainMenu()
{
    // At the pointer when the button was clicked; under the button when it was pressed
    // from the keyboard.
    const QPoint pointer = QCursor::pos();
    // QCursor::pos() is in global coordinates, so the button's rectangle has to be as well. For a
    // button of 90 by 30 at (100, 50), a pointer at (120, 60) is inside and the menu opens there;
    // with the pointer elsewhere it opens at the bottom left, (100, 79).
    const QRect button(m_appButton->mapToGlobal(QPoint(0, 0)), m_appButton->size());
    m_menu->popup(button.contains(pointer) ? pointer : button.bottomLeft());
}
