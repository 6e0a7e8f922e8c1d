#include "EmbeddedBrowserSetup.h"

#include "Logging.h"

#include <QByteArrayList>
#include <QCoreApplication>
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

void PrepareEmbeddedBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() != 0)
        keepRendererSandbox();
    else if (qEnvironmentVariableIsEmpty(DisableSandbox))
        qputenv(DisableSandbox, "1");
    // The engine describes its GL set-up at every start; QT_LOGGING_RULES can bring it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
