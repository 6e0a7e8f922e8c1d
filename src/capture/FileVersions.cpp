/*
 * Keeps a file's history in file names alone: the folder listing is the only record, so there is
 * no index to hold in step. makeRoom gets the numbers from versionNumbers, walks them downwards
 * and renames or deletes, which leaves number 0 free for the caller to fill. A failure throws
 * midway, when higher numbers may already have been moved or deleted.
 */
#include "FileVersions.h"

#include "common/PrivateFiles.h"
#include "common/TuckloError.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The number of a version file name "n;storedName", or -1 when it is no such name.
int versionNumberOf(const QString &fileName, const QString &storedName)
{
    // The first semicolon ends the number, because the stored name may hold more of them:
    // "0;a;b.txt" is version 0 of "a;b.txt".
    const qsizetype separator = fileName.indexOf(QLatin1Char(';'));
    if (separator <= 0 || QStringView(fileName).mid(separator + 1) != storedName)
        return -1;
    const QStringView digits = QStringView(fileName).left(separator);
    // With "07" refused, each number has one spelling and versionPath rebuilds exactly the name
    // that was listed.
    if (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        return -1;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    bool ok = false;
    // Digits too large for an int also make the name no version.
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

void removeVersion(const QString &path)
{
    if (!QFile::remove(path))
        throw TuckloError(QStringLiteral("Cannot delete %1.").arg(path));
}

} // namespace

QString FileVersions::versionPath(int number, const QString &storedName) const
{
    return m_folder + QString::number(number) + QLatin1Char(';') + storedName;
}

QList<int> FileVersions::versionNumbers(const QString &storedName) const
{
    QList<int> numbers;
    // Listed without a name filter: a stored name may hold wildcard characters.
    const QStringList names =
        QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const int number = versionNumberOf(name, storedName);
        if (number >= 0)
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool FileVersions::makeRoom(const QString &storedName, int keep) const
{
    QList<int> numbers = versionNumbers(storedName);
    std::reverse(numbers.begin(), numbers.end());
    if (keep < 2) {
        for (const int number : numbers)
            removeVersion(versionPath(number, storedName));
        return false;
    }
    if (!makePrivatePath(m_folder))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(m_folder));
    // Highest number first, so every move lands on a name already moved or deleted.
    for (const int number : numbers) {
        const QString path = versionPath(number, storedName);
        // With keep 3 and versions 0 and 1, version 1 is deleted and 0 becomes 1; the new version
        // 0 and the stored copy then make three.
        if (number >= keep - 2) {
            removeVersion(path);
        } else if (std::rename(QFile::encodeName(path).constData(),
                               QFile::encodeName(versionPath(number + 1, storedName)).constData())
                   != 0) {
            throw TuckloError(
                QStringLiteral("Cannot move %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    return true;
}
