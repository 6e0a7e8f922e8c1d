/*
 * Copies single items of another data folder into the one in use, turning a stored row into a row
 * ready for the table. import() checks the row's name, looks at what lies on disk under it and
 * picks copyFile(), copyFolder() or a plain text or link row. Both copy methods fill a hidden
 * temporary entry in the data folder, then ask freeName() and taken() for a name and rename onto
 * it, starting over when that name has been lost meanwhile. A refused row yields a reason and lets
 * the caller go on, while a failed copy throws TuckloError.
 */
#include "DataImport.h"

#include "DataFolders.h"
#include "ItemFiles.h"

#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataImport {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool lstatOf(const QString &path, struct stat &info)
{
    return ::lstat(encoded(path).constData(), &info) == 0;
}

QString temporaryName()
{
    return QStringLiteral(".tucklo-import-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Renames without ever replacing: false with EEXIST when the target is there.
bool renameNoReplace(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the flag is not supported here; any other error, EEXIST
    // included, goes back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link claims the name of a file; a folder is
    // looked for first.
    struct stat info
    {};
    if (!lstatOf(from, info))
        return false;
    if (S_ISDIR(info.st_mode)) {
        if (lstatOf(to, info)) {
            errno = EEXIST;
            return false;
        }
        return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
    }
    // link() fails with EEXIST when the target is there, so callers see the same errno as from
    // renameat2().
    if (::link(encoded(from).constData(), encoded(to).constData()) != 0)
        return false;
    ::unlink(encoded(from).constData());
    return true;
}

void copyRegularFile(const QString &source, const QString &target)
{
    QFile::remove(target);
    QFile in(source);
    if (!in.copy(target))
        throw TuckloError(QStringLiteral("%1 cannot be copied to %2: %3").arg(source, target, in.errorString()));
}

// Copies a folder tree without following links: a link is made again as a link, and what
// is neither file, folder nor link (a pipe, a device) is left out.
void copyTree(const QString &source, const QString &target)
{
    // mkdir() also fails when the target exists, so a tree is never merged into another one; 0700
    // keeps the copy to its owner.
    if (::mkdir(encoded(target).constData(), 0700) != 0)
        throw TuckloError(QStringLiteral("%1 cannot be made: %2").arg(target, systemError(errno)));
    DIR *directory = ::opendir(encoded(source).constData());
    if (!directory)
        throw TuckloError(QStringLiteral("%1 cannot be read: %2").arg(source, systemError(errno)));
    // Closes the directory on the throws below too, including those from deeper levels of the
    // recursion.
    const auto closing = qScopeGuard([directory] { ::closedir(directory); });
    while (const dirent *entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QString from = source + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        struct stat info
        {};
        if (!lstatOf(from, info))
            throw TuckloError(QStringLiteral("%1 cannot be read: %2").arg(from, systemError(errno)));
        if (S_ISDIR(info.st_mode)) {
            copyTree(from, to);
        } else if (S_ISREG(info.st_mode)) {
            copyRegularFile(from, to);
        } else if (S_ISLNK(info.st_mode)) {
            // readlink() adds no terminating NUL, so the text is cut to the returned length before
            // it is used.
            QByteArray linkText(PATH_MAX, '\0');
            const ssize_t length = ::readlink(encoded(from).constData(), linkText.data(), size_t(linkText.size()));
            if (length < 0 || ::symlink(linkText.left(length).constData(), encoded(to).constData()) != 0)
                throw TuckloError(QStringLiteral("%1 cannot be copied: %2").arg(from, systemError(errno)));
        }
    }
}

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

std::optional<QString> refusal(const QString &fromFolder, const QString &currentFolder)
{
    const QString from = fromFolder.trimmed();
    if (from.isEmpty())
        return QStringLiteral("No folder to import from was given.");
    const QFileInfo fromInfo(from);
    // The plain comparison also catches a folder that does not exist. canonicalFilePath() is empty
    // for a missing path, so without exists() two different missing folders would count as the
    // same one.
    if (from == currentFolder.trimmed()
        || (fromInfo.exists()
            && fromInfo.canonicalFilePath() == QFileInfo(currentFolder.trimmed()).canonicalFilePath()))
        return QStringLiteral("%1 is the data folder in use.").arg(from);
    if (!fromInfo.isDir())
        return QStringLiteral("There is no folder %1.").arg(from);
    if (!QFileInfo(DataFolders::withTrailingSlash(from) + DataFolders::settingsSubfolder()).isDir())
        return QStringLiteral("%1 is no data folder: it has no folder \"QuillonSettings\".").arg(from);
    return std::nullopt;
}

std::optional<QString> nameRefusal(const QString &name)
{
    if (name.isEmpty())
        return TranslateText(QStringLiteral("its name is empty"));
    // Two dots are refused anywhere in the name, so a..b is turned down too.
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || name == QLatin1String("."))
        return TranslateText(QStringLiteral("its name would lead out of its folder"));
    // The settings folder holds the other history itself, never an item's stored copy.
    if (name.compare(DataFolders::settingsSubfolder().chopped(1), Qt::CaseInsensitive) == 0)
        return TranslateText(QStringLiteral("its name is that of the settings folder"));
    if (hasControlCharacter(name))
        return TranslateText(QStringLiteral("its name holds a control character"));
    return std::nullopt;
}

QString extensionOf(const QString &name)
{
    // Only the last dot counts: a.tar.gz gives .gz, and .profile is an extension as a whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString freeName(const QString &name, bool folder, const std::function<bool(const QString &)> &taken)
{
    if (!taken(name))
        return name;
    // With a.tar.gz taken, the first candidate is a.tar.gz1.gz; a folder a.b becomes a.b1.
    const QString extension = folder ? QString() : extensionOf(name);
    for (qint64 number = 1;; ++number) {
        const QString candidate = name + QString::number(number) + extension;
        if (!taken(candidate))
            return candidate;
    }
}

RowImporter::RowImporter(QString fromFolder, QString dataFolder, std::function<bool(const QString &)> isLinkOrAddress)
    : m_from(std::move(fromFolder)), m_data(std::move(dataFolder)), m_isLinkOrAddress(std::move(isLinkOrAddress))
{
}

bool RowImporter::taken(const QString &name) const
{
    struct stat info
    {};
    // The zipped names count as well, so a new copy cannot clash with the zipped form of another
    // item. lstat() makes a dangling link count as taken too.
    return lstatOf(m_data + name, info) || lstatOf(m_data + zippedFileName(name), info)
        || lstatOf(m_data + zippedFolderName(name), info);
}

// Copied under a temporary name and renamed into place without replacing anything: a name
// taken meanwhile (a capture) moves the copy on to the next free number.
QString RowImporter::copyFile(const QString &name)
{
    // Lies in the data folder itself so that the rename stays within one file system; across two
    // it would fail.
    const QString temporary = m_data + temporaryName();
    copyRegularFile(m_from + name, temporary);
    for (;;) {
        const QString target = freeName(name, false, [this](const QString &candidate) { return taken(candidate); });
        if (renameNoReplace(temporary, m_data + target))
            return target;
        // EEXIST means the name was taken after freeName() had looked, so the loop asks again.
        // Other errors are saved first, because removing the temporary file may change errno.
        if (errno != EEXIST) {
            const int error = errno;
            QFile::remove(temporary);
            throw TuckloError(QStringLiteral("%1 cannot be copied to %2: %3")
                                  .arg(m_from + name, m_data + target, systemError(error)));
        }
    }
}

QString RowImporter::copyFolder(const QString &name)
{
    const QString temporary = m_data + temporaryName();
    try {
        copyTree(m_from + name, temporary);
    } catch (...) {
        EmptyFolder(temporary + QLatin1Char('/'), true);
        throw;
    }
    for (;;) {
        const QString target = freeName(name, true, [this](const QString &candidate) { return taken(candidate); });
        if (renameNoReplace(temporary, m_data + target))
            return target;
        // ENOTEMPTY can come from the plain rename() fallback, when a filled folder turned up at
        // the target after the lstat() there.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            const int error = errno;
            EmptyFolder(temporary + QLatin1Char('/'), true);
            throw TuckloError(QStringLiteral("%1 cannot be copied to %2: %3")
                                  .arg(m_from + name, m_data + target, systemError(error)));
        }
    }
}

std::optional<ImportedRow> RowImporter::import(const ItemRecord &row, QString &refused)
{
    ImportedRow imported;
    imported.record = row;
    imported.record.id = 0;
    imported.record.theContent = ItemContent(row.theContent.toStringOrThrow());
    const QString caption = row.caption;
    const qint32 type = row.contentType;
    // Rich text is left out: its caption need not be a file name, so a bad one is no reason to
    // refuse the row.
    const bool ownsCopy = type == ctFile || type == ctPicture || type == ctFolder || type >= ctFirstOwnIcon;
    const std::optional<QString> badName = nameRefusal(caption);
    if (ownsCopy && badName) {
        refused = *badName;
        return std::nullopt;
    }

    struct stat source
    {};
    // A name that was turned down never reaches lstat(); a text row with a slash in its caption
    // simply counts as having no stored copy.
    const bool sourceThere = !badName && lstatOf(m_from + caption, source);
    QString name = caption;
    // A rich-text row only counts as a file when a plain file of its name is there; an
    // own-icon row also when a link or special file is, which is then refused.
    const bool fileLike = type == ctFile || type == ctPicture
        || (type == ctRichText && sourceThere && S_ISREG(source.st_mode))
        || (type >= ctFirstOwnIcon && sourceThere && !S_ISDIR(source.st_mode));
    if (fileLike) {
        // Only ctFile and ctPicture can get here without a source, as the other two cases require
        // one. The throw ends the whole import, not just this row.
        if (!sourceThere)
            throw TuckloError(QStringLiteral("%1 is missing").arg(m_from + caption));
        if (!S_ISREG(source.st_mode)) {
            refused = TranslateText(QStringLiteral("its stored copy is a link or no plain file"));
            return std::nullopt;
        }
        name = copyFile(caption);
        // The type stays as stored for now; DataImportJob::addPending() replaces it with the one
        // AddItemIcon() returns.
        imported.iconPath = m_data + name;
    } else if (type == ctFolder && sourceThere && S_ISDIR(source.st_mode)) {
        name = copyFolder(caption);
        imported.record.contentType = ctFolder;
    } else if (type == ctFolder && sourceThere && S_ISLNK(source.st_mode)) {
        refused = TranslateText(QStringLiteral("its stored copy is a link or no plain file"));
        return std::nullopt;
    } else {
        // Also the end for a folder row whose folder is gone, an own-icon row with nothing or a
        // folder under its name, and rich text without a plain file: they live on as text or link.
        imported.record.contentType = m_isLinkOrAddress(caption) ? ctLink : ctText;
    }
    if (name != caption) {
        QString content = imported.record.theContent.toString();
        // Only the first match is replaced, whatever its case: with a.txt copied as a.txt1.txt,
        // docs/A.txt becomes docs/a.txt1.txt. Without a match the content stays and only the
        // caption changes.
        const qsizetype at = content.indexOf(caption, 0, Qt::CaseInsensitive);
        if (at >= 0)
            content.replace(at, caption.size(), name);
        imported.record.theContent = ItemContent(std::move(content));
        imported.record.caption = name;
    }
    return imported;
}

} // namespace DataImport
