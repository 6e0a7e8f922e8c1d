// Offers several clipboard formats at once, as a browser or word processor does, and
// keeps owning the clipboard until another program takes it over or a minute passes.
//   tucklo_offer TYPE FILE [TYPE FILE ...]
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        std::fputs("usage: tucklo_offer TYPE FILE [TYPE FILE ...]\n", stderr);
        return 2;
    }
    auto *data = new QMimeData;
    for (int i = 0; i < arguments.size(); i += 2) {
        QFile file(arguments[i + 1]);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        data->setData(arguments[i], file.readAll());
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    std::puts("offering");
    std::fflush(stdout);
    return app.exec();
}
