/*
 * Reads an application's desktop file and turns its Exec value into a program with arguments.
 * Backslashes are resolved in two passes: read() undoes the general string escapes, then
 * commandLine() has splitExec() undo the quoting in what is left, so the first pass must hand on
 * escapes it does not know. Field codes are expanded after the split, word by word, so a target or
 * name that holds blanks stays one argument.
 */
#include "DesktopEntry.h"

#include <QFile>
#include <QUrl>

namespace {

// The general string escapes of desktop-entry values.
QString unescapeValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        default:
            // Both characters stay: in "a \"b\"" the inner quotes must reach splitExec() with
            // their backslashes, or they would end the quoted argument.
            result += QLatin1Char('\\');
            result += next;
            break; // kept for the Exec quoting rules
        }
    }
    return result;
}

struct Word
{
    QString text;
    // True once any part of the word stood in double quotes; commandLine() then does not expand a
    // field code in it.
    bool quoted = false;
};

// Splits Exec at blanks; inside double quotes a backslash escapes the next character.
std::optional<QList<Word>> splitExec(const QString &exec)
{
    QList<Word> words;
    Word word;
    bool inWord = false, inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word.text += exec.at(++i);
            } else {
                word.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            // The quote itself starts a word, so "" gives an empty argument; within a word it only
            // continues it, so a"b c"d is the single word ab cd.
            inQuotes = inWord = word.quoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // A run of several blanks yields no empty words.
            if (inWord)
                words.append(word);
            word = {};
            inWord = false;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word.text += exec.at(++i);
            inWord = true;
        } else {
            word.text += c;
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

QString asLocalPath(const QString &target)
{
    // A plain path has no scheme and so is no file URL; it is returned unchanged, as is a web
    // address.
    const QUrl url(target);
    return url.isLocalFile() ? url.toLocalFile() : target;
}

QString asUrl(const QString &target)
{
    // Encoding turns the blank in "/tmp/a b" into %20; a target without a leading slash is taken
    // to be a URL already.
    return target.startsWith(QLatin1Char('/')) ? QString::fromUtf8(QUrl::fromLocalFile(target).toEncoded()) : target;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    QString type;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups can have a Name and Exec of their own, which must not replace those of
            // the main group.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimmed before unescaping, so that a blank written as \s at either end of the value
        // survives.
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Terminal"))
            entry.terminal = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    // Checked only after the whole file is read, since Type may come after Exec.
    if (type != QLatin1String("Application") || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<QStringList> DesktopEntry::commandLine(const QStringList &targets) const
{
    const std::optional<QList<Word>> words = splitExec(exec);
    if (!words || words->isEmpty())
        return std::nullopt;
    QStringList command;
    bool targetsPlaced = false;
    for (const Word &word : *words) {
        if (!word.quoted && word.text.size() == 2 && word.text.at(0) == QLatin1Char('%')) {
            switch (word.text.at(1).unicode()) {
            case 'f':
            case 'F':
                // The lower-case code takes the first target only, the upper-case one all of them;
                // without targets the word disappears.
                for (const QString &target : word.text.at(1) == QLatin1Char('f') ? targets.mid(0, 1) : targets)
                    command << asLocalPath(target);
                targetsPlaced = true;
                continue;
            case 'u':
            case 'U':
                for (const QString &target : word.text.at(1) == QLatin1Char('u') ? targets.mid(0, 1) : targets)
                    command << asUrl(target);
                targetsPlaced = true;
                continue;
            case 'i':
                if (!icon.isEmpty())
                    command << QStringLiteral("--icon") << icon;
                continue;
            case 'c':
                command << name;
                continue;
            case 'k':
                command << path;
                continue;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                continue;
            default:
                // Leaves only the switch, so a word such as %% is handled as ordinary text below.
                break;
            }
        }
        QString text = word.text;
        text.replace(QLatin1String("%%"), QLatin1String("%"));
        command << text;
    }
    // Appended as given, without converting between paths and URLs.
    if (!targetsPlaced)
        command << targets;
    return command;
}
