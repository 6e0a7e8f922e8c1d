#include "SettingsFile.h"

#include "common/AtomicFile.h"
#include "common/Crypt.h"
#include "common/DamagedFiles.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "common/Windows1252.h"
#include "platform/Prompter.h"
#include "settings/ProtectedValues.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>

#include <variant>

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

// A line longer than this is no setting but garbage; the longest lists stay far below.
constexpr qsizetype LongestLine = 1 << 20;

// Characters no settings text holds: control characters other than tab and line breaks,
// unpaired surrogates and the two non-characters that mark a wrong byte order.
bool isForeignToText(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r';
    if ((c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// Why the decoded text is no settings text, or nothing when it is one. Decided
// conservatively: odd lines and unknown keys are fine; a few stray characters are too.
std::optional<QString> unreadableReason(const QString &text)
{
    qsizetype foreign = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            lineStart = i + 1;
        else if (i - lineStart >= LongestLine)
            return QStringLiteral("it holds a line of more than %1 characters").arg(LongestLine);
        if (isForeignToText(text, i))
            ++foreign;
    }
    if (foreign >= 4 && foreign * 50 > text.size())
        return QStringLiteral("it is not text");
    return std::nullopt;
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

namespace {
// The lines of the settings file at path, or why it is no settings text.
std::variant<QStringList, QString> readSettingsLines(const QString &path)
{
    const QString text = decodeSettingsText(unscrambled(readWholeFile(path)));
    if (std::optional<QString> reason = unreadableReason(text))
        return *reason;
    return splitLines(text);
}
} // namespace

void LoadSettingsFile(const QString &path, QStringList &lines)
{
    if (!QFileInfo(path).isFile())
        return;
    auto read = readSettingsLines(path);
    if (const QString *reason = std::get_if<QString>(&read))
        throw DamagedSettingsFile(QStringLiteral("The settings file %1 cannot be read: %2.").arg(path, *reason));
    lines = std::move(std::get<QStringList>(read));
}

void WriteSettingsFile(const QStringList &lines, const QString &path)
{
    writeFileAtomically(path, storedSettingsBytes(lines));
}

SettingsLoad loadSettingsInto(SettingsStore &store, const QString &path, DataProtector &protection)
{
    SettingsLoad result;
    QStringList lines;
    if (QFileInfo(path).isFile()) {
        auto read = readSettingsLines(path);
        if (const QString *reason = std::get_if<QString>(&read)) {
            qCWarning(lcSettings).noquote()
                << "The settings file cannot be read (" << *reason << "); it is moved aside and the defaults are used";
            result.movedAsidePath = moveDamagedFileAside(path);
        } else {
            lines = std::move(std::get<QStringList>(read));
        }
    }
    store.replaceContents(lines);
    result.secretsKeptSealed = !removeSecretProtection(store, protection);
    return result;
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
