// Renders tucklo.svg into the PNG sizes of the hicolor icon theme:
//   render-icons SVG OUTPUT_FOLDER   writes OUTPUT_FOLDER/<n>x<n>/apps/tucklo.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

// Returns 2 for a wrong number of arguments, 1 at the first size that fails and 0 once all are
// written. Sizes finished before a failure stay on disk.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: render-icons SVG OUTPUT_FOLDER\n";
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImageReader reader(arguments[1], "svg");
        // Set before read(), so the drawing is rendered directly at the target size.
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        // The second arg() fills both %2 places, so 48 gives "48x48".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        if (image.isNull() || !QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/tucklo.png"), "PNG")) {
            QTextStream(stderr) << "render-icons: " << size << " px: " << reader.errorString() << '\n';
            return 1;
        }
    }
    return 0;
}
