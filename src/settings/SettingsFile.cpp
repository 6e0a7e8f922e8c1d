#include "SettingsFile.h"

#include "common/AtomicFile.h"
#include "common/Crypt.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "common/Windows1252.h"
#include "platform/Prompter.h"
#include "settings/ProtectedValues.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>

namespace {

// UTF-16 code units are taken and given as they are, unpaired surrogates included, so
// that whatever a file holds comes back unchanged when it is written again.
QString decodeUtf16(const QByteArray &bytes, qsizetype offset, bool littleEndian)
{
    const qsizetype units = (bytes.size() - offset) / 2;
    QString text(units, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    QChar *out = text.data();
    for (qsizetype i = 0; i < units; ++i, in += 2)
        out[i] = QChar(littleEndian ? char16_t(in[0] | in[1] << 8) : char16_t(in[0] << 8 | in[1]));
    return text;
}

QString decodeSettingsText(const QByteArray &plain)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        return plain.size() >= qsizetype(mark.size())
            && std::equal(mark.begin(), mark.end(), reinterpret_cast<const unsigned char *>(plain.constData()));
    };
    if (startsWith({0xFF, 0xFE}))
        return decodeUtf16(plain, 2, true);
    if (startsWith({0xFE, 0xFF}))
        return decodeUtf16(plain, 2, false);
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(plain.mid(3));
    // Without a mark the text is in the single-byte code page of the machine that wrote
    // it; there is no such system setting here, and Windows-1252 is what it nearly always was.
    return decodeWindows1252(plain);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

void appendUtf16LE(QByteArray &bytes, const QString &text)
{
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
}

} // namespace

QByteArray storedSettingsBytes(const QStringList &lines)
{
    QByteArray plain("\xFF\xFE", 2);
    const QString lineBreak = QStringLiteral("\r\n");
    for (const QString &line : lines) {
        appendUtf16LE(plain, line);
        appendUtf16LE(plain, lineBreak);
    }
    return scrambled(plain);
}

QStringList settingsLinesFromStoredBytes(const QByteArray &stored)
{
    return splitLines(decodeSettingsText(unscrambled(stored)));
}

void LoadSettingsFile(const QString &path, QStringList &lines)
{
    if (!QFileInfo(path).isFile())
        return;
    const QByteArray stored = readWholeFile(path);
    lines = settingsLinesFromStoredBytes(stored);
}

void WriteSettingsFile(const QStringList &lines, const QString &path)
{
    writeFileAtomically(path, storedSettingsBytes(lines));
}

void loadSettingsInto(SettingsStore &store, const QString &path, DataProtector &protection)
{
    QStringList lines;
    LoadSettingsFile(path, lines);
    store.replaceContents(lines);
    removeSecretProtection(store, protection);
}

bool SaveSettings(const QString &settingsFolder, const SettingsStore &store, DataProtector &protection,
                  Prompter &prompter)
{
    QString failure;
    try {
        WriteSettingsFile(withSecretsProtected(store, protection).dumpContents(), settingsFolder + SettingsFileName);
        return true;
    } catch (const TuckloError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    prompter.inform(TranslateText(QStringLiteral("Failed. Try running Tucklo \"as administrator\"\r\n")) + failure);
    return false;
}
