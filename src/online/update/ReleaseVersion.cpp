/*
 * Builds the numbers and names that the update check compares and requests.
 */
#include "ReleaseVersion.h"

#include "BuildConfig.h"

#include <QSysInfo>

#include <cctype>

int ReleaseVersion::current()
{
    QString digits = QString::fromLatin1(BuildConfig::Version);
    digits.remove(QLatin1Char('.'));
    // The version must consist of digits and points; toInt() gives 0 for other text.
    return digits.toInt();
}

int ReleaseVersion::parse(const QByteArray &versionFile)
{
    const QByteArray text = versionFile.trimmed();
    bool isNumber = false;
    // Surrounding blanks are trimmed, so "240\n" gives 240; a number too large for int gives -1.
    const int number = text.toInt(&isNumber, 10);
    // toInt takes a leading sign; a version is digits only.
    if (!isNumber || text.isEmpty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return -1;
    return number;
}

QString ReleaseVersion::platformFolder()
{
    return QSysInfo::kernelType() + QLatin1Char('-') + QSysInfo::buildCpuArchitecture() + QLatin1Char('/');
}

QString ReleaseVersion::programFileName()
{
    return QString::fromLatin1(BuildConfig::ProgramName).toLower();
}
