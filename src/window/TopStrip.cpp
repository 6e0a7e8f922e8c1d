#include "TopStrip.h"

#include "common/AppIcon.h"
#include "common/Translate.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

TopStrip::TopStrip(QMenu *mainMenu, QWidget *parent) : QWidget(parent), m_menu(mainMenu)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    setAccessibleName(TranslateText(QStringLiteral("Title bar")));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#dxRibbon1 { background: #eef2f8; border-bottom: 1px solid #c5cfdd; }"
                                 "#dxRibbon1ApplicationButton { background: #2b579a; color: white; font-weight: bold;"
                                 " border: none; padding: 3px 14px 3px 8px; }"
                                 "#dxRibbon1ApplicationButton:hover { background: #3c6cb4; }"
                                 "#dxRibbon1ApplicationButton:pressed { background: #1e3f70; }"));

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
    layout->addWidget(m_status, 1);
    layout->addWidget(m_active);
    setMinimumHeight(30);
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
    const QRect button(m_appButton->mapToGlobal(QPoint(0, 0)), m_appButton->size());
    m_menu->popup(button.contains(pointer) ? pointer : button.bottomLeft());
}
