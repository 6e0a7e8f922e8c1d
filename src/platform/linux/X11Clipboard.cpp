#include "X11Clipboard.h"

#include "X11Connection.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "platform/MimeClipboardSnapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

X11Clipboard::X11Clipboard(QObject *parent) : Clipboard(parent)
{
    if (X11Connection::qtRunsOnXcb())
        m_x = std::make_unique<X11Connection>();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &Clipboard::changed);
}

X11Clipboard::~X11Clipboard() = default;

ClipboardSnapshot X11Clipboard::snapshot()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Qt answers an owner that lets the request time out with an empty list of types,
    // the same as an empty clipboard; only the selection's owner tells them apart. Qt
    // asks again, and waits again, for every later question, so none is asked.
    if (!mime || mime->formats().isEmpty()) {
        if (anotherProgramOwnsClipboard()) {
            qCWarning(lcPlatform) << "The clipboard's owner did not answer in time";
            throw TuckloError(
                QStringLiteral("The clipboard cannot be read: the program that owns it does not answer."));
        }
        return {};
    }
    return readClipboardSnapshot(*mime);
}

void X11Clipboard::write(std::unique_ptr<QMimeData> data)
{
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

bool X11Clipboard::anotherProgramOwnsClipboard() const
{
    if (!m_x || !m_x->isUsable() || QGuiApplication::clipboard()->ownsClipboard())
        return false;
    return m_x->selectionOwner("CLIPBOARD") != XCB_WINDOW_NONE;
}
