/*
 * Wraps one detached PreviewPane in a parentless tool window, centred on the primary screen. Both
 * CreatePreview functions construct the window first and then fill its pane, from another pane or
 * from an item record. The window is returned hidden and deletes itself on closing, so a plain
 * pointer to it must not be used after that.
 */
#include "TfrmPreview.h"

#include "common/AppIcon.h"
#include "PreviewPane.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// A detached preview is a window of its own to assistive tools, not a part of another.
QAccessibleInterface *detachedPreviewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TfrmPreview") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Null lets Qt go on to its other factories for the object.
    return nullptr;
}
} // namespace

TfrmPreview::TfrmPreview(const QString &aCaption, qint32 aMode)
    : QWidget(nullptr, Qt::Tool), m_pane(new PreviewPane(PreviewPane::Role::Detached, this)), m_mode(aMode)
{
    // The static initialiser runs once, so further windows do not install the factory again.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(detachedPreviewFactory);
        return true;
    }();
    Q_UNUSED(accessibleAsWindow)
    setObjectName(QStringLiteral("frmPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An open detached preview does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(aCaption);
    setAccessibleName(aCaption);
    setWindowIcon(AppIcon::icon());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);

    resize(DesignedClientWidth, DesignedClientHeight);
    placeInScreenCentre();
}

TfrmPreview *TfrmPreview::CreatePreview(const QString &aCaption, qint32 aMode, const PreviewPane &shown)
{
    auto *window = new TfrmPreview(aCaption, aMode);
    window->m_pane->ShowCopyOf(shown);
    return window;
}

TfrmPreview *TfrmPreview::CreatePreview(const ItemRecord &item, const PreviewContext &context)
{
    auto *window = new TfrmPreview(item.caption, item.contentType);
    window->m_pane->BuildPreview(item, context);
    return window;
}

void TfrmPreview::placeInScreenCentre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect bounds(QPoint(), size());
    // For an available area of 1920 by 1040 at the origin, the centre is (959, 519), and a 561 by
    // 463 window moves to (679, 288).
    bounds.moveCenter(screen->availableGeometry().center());
    move(bounds.topLeft());
}
