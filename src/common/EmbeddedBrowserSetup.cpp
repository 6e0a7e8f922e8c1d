#include "EmbeddedBrowserSetup.h"

#include "Logging.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QLoggingCategory>

#include <unistd.h>

namespace {

constexpr const char *DisableSandbox = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr const char *EngineFlags = "QTWEBENGINE_CHROMIUM_FLAGS";

// Drops what would start the renderers unsandboxed: the engine's own switch and the
// engine flags that do the same.
void keepRendererSandbox()
{
    if (qEnvironmentVariableIsSet(DisableSandbox)) {
        qunsetenv(DisableSandbox);
        qCWarning(lcCommon) << "Ignored" << DisableSandbox << "- the web previews keep their sandbox";
    }
    const QByteArray flags = qgetenv(EngineFlags);
    if (flags.isEmpty())
        return;
    QByteArrayList kept;
    for (const QByteArray &flag : flags.split(' ')) {
        if (flag == "--no-sandbox" || flag == "--disable-setuid-sandbox" || flag == "--no-zygote-sandbox")
            qCWarning(lcCommon) << "Ignored the web engine flag" << flag << "- the web previews keep their sandbox";
        else if (!flag.isEmpty())
            kept << flag;
    }
    if (kept.isEmpty())
        qunsetenv(EngineFlags);
    else
        qputenv(EngineFlags, kept.join(' '));
}

} // namespace

// Qt's application-wide share context, which the application and the engine look for.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

void PrepareEmbeddedBrowser()
{
    // Both Qt and the engine make the shared context as the application starts unless one
    // is in place: an empty one is, made for real by MakeSharedGraphicsContext.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qt_gl_global_share_context())
        qt_gl_set_global_share_context(new QOpenGLContext);
    if (geteuid() != 0)
        keepRendererSandbox();
    else if (qEnvironmentVariableIsEmpty(DisableSandbox))
        qputenv(DisableSandbox, "1");
    // The engine describes its GL set-up at every start; QT_LOGGING_RULES can bring it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void MakeSharedGraphicsContext()
{
    QOpenGLContext *context = qt_gl_global_share_context();
    if (!context) {
        context = new QOpenGLContext;
        qt_gl_set_global_share_context(context);
    }
    if (context->isValid())
        return;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcCommon) << "No shared GL context could be made; web previews may stay blank";
}
