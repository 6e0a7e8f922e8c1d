/*
 * Reads a bounded start of a file and turns it into text, trying the encodings one after another.
 */
#include "PreviewTextFile.h"

#include "common/TuckloError.h"
#include "common/Windows1252.h"

#include <QFile>
#include <QStringDecoder>

QString ReadPreviewTextFile(const QString &path, qint64 maxBytes, bool *truncated)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(maxBytes);
    // Asked after the read: with maxBytes 10, a file of 10 bytes is not truncated and one of 11
    // is.
    if (truncated)
        *truncated = !file.atEnd();

    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Reached only when the UTF-8 decoder reported an error.
    return decodeWindows1252(bytes);
}
