#include "PictureCapture.h"

#include "ItemRecorder.h"
#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/PrivateFiles.h"
#include "common/TuckloError.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cstring>

namespace {

// QImageWriter takes a PNG's compression as 0 to 100 and hands zlib (value * 9) / 91:
// 70 is zlib's normal level 6.
constexpr int PngCompression = 70;
// Pictures stored by earlier versions were written with the setting 6, which zlib gets as
// level 0 (stored, not deflated); a new copy of such a picture is still its twin.
constexpr int EarlierPngCompression = 6;
constexpr int DotsPerMeter = 3780; // 96 dots per inch

QString storedPictureName(int number)
{
    return QStringLiteral("image%1.png").arg(number);
}

void copyReplacing(const QString &from, const QString &to)
{
    if (QFile::exists(to) && !QFile::remove(to))
        throw TuckloError(QStringLiteral("Cannot replace %1.").arg(to));
    if (!QFile::copy(from, to))
        throw TuckloError(QStringLiteral("Cannot copy %1 to %2.").arg(from, to));
}

} // namespace

QByteArray PictureCapture::encodePng(const QImage &picture)
{
    return encodePngWith(picture, PngCompression);
}

QByteArray PictureCapture::encodePngWith(const QImage &picture, int compression)
{
    if (picture.isNull())
        return {};
    // Only the pixels go into the file: a fresh image in one of two fixed formats carries
    // no text, colour space or screen-dependent resolution from the original.
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage converted = picture.convertToFormat(format);
    QImage pixels(converted.size(), format);
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(pixels.scanLine(y), converted.constScanLine(y), size_t(converted.width()) * 4);
    pixels.setDotsPerMeterX(DotsPerMeter);
    pixels.setDotsPerMeterY(DotsPerMeter);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(compression);
    if (!writer.write(pixels))
        throw TuckloError(QStringLiteral("Cannot encode the picture as PNG: %1").arg(writer.errorString()));
    return png;
}

qint64 PictureCapture::CapturePicture(const QImage &picture)
{
    const QByteArray png = encodePng(picture);
    if (png.isEmpty())
        throw TuckloError(QStringLiteral("The clipboard's picture cannot be read."));
    if (const qint64 twin = FindDuplicatePicture(png))
        return twin;
    if (const qint64 twin = FindDuplicatePicture(encodePngWith(picture, EarlierPngCompression)))
        return twin;

    const bool zipFolder = m_context.settings.read(SettingKeys::ZipFolder);
    const QString name = freeStoredName();
    const QString stored = m_context.folders.dataFolder + name;
    writeFileAtomically(stored, png);
    const qint32 contentType = m_context.icons.AddItemIcon(stored);

    QString measured;
    if (zipFolder) {
        const QString temp = m_context.folders.tempFolder;
        makePrivatePath(temp);
        copyReplacing(stored, temp + name);
        ZipStoredFile(m_context.folders.dataFolder, stored);
        measured = temp + name;
    }

    qint64 id = 0;
    try {
        id = m_recorder.RecordItem(name, contentType, measured, true);
    } catch (...) {
        if (!m_context.table.findByCaption(name, Qt::CaseSensitive))
            forgetStoredCopy(name, contentType, zipFolder);
        throw;
    }
    if (id == 0)
        forgetStoredCopy(name, contentType, zipFolder);
    return id;
}

qint64 PictureCapture::FindDuplicatePicture(const QByteArray &png)
{
    const bool zipFolder = m_context.settings.read(SettingKeys::ZipFolder);
    // A stored twin left behind without its item does not count; another twin that has
    // one still does.
    for (const QString &name : m_stored.namesHolding(m_context.folders.dataFolder, zipFolder, png)) {
        if (const qint64 id = m_context.table.findByCaption(name, Qt::CaseSensitive))
            return id;
    }
    return 0;
}

// The smallest number whose picture is stored in neither form: a plain copy of an
// earlier plain-storage time is never written over, nor zipped over, and no two items
// get the same name.
QString PictureCapture::freeStoredName() const
{
    const QString &folder = m_context.folders.dataFolder;
    for (int number = 1;; ++number) {
        const QString name = storedPictureName(number);
        if (!QFileInfo::exists(folder + name) && !QFileInfo::exists(folder + zippedFileName(name)))
            return name;
    }
}

// A picture that got no item (its application is excluded, or the row failed) leaves no
// file behind that a later twin would be measured against.
void PictureCapture::forgetStoredCopy(const QString &name, qint32 contentType, bool zipFolder) const
{
    try {
        RemoveItemFiles(m_context.folders.dataFolder, zipFolder, contentType, name);
    } catch (const TuckloError &) {
        // The copy stays; a later data check removes what no item owns.
        qCWarning(lcCapture) << "A stored picture of a failed capture could not be removed";
    }
}
