#pragma once

#include <QList>
#include <QString>

// Earlier contents of stored files, kept in the versions folder as "n;stored name":
// version 0 is the content before the latest capture, 1 the one before that, and so on.
class FileVersions
{
public:
    // versionsFolder ends with "/".
    explicit FileVersions(QString versionsFolder) : m_folder(std::move(versionsFolder)) {}

    QString versionPath(int number, const QString &storedName) const;
    // The numbers of the versions of storedName, ascending. Only names made of a decimal
    // number without leading zeros, ";" and exactly the stored name count, so the versions
    // of "b.txt" never include those of "a;b.txt".
    QList<int> versionNumbers(const QString &storedName) const;

    // Frees version 0 for a new version while at most keep copies of the file are held,
    // the stored copy included: every version moves up by one and those that would reach
    // keep - 1 are deleted. With keep below 2 all versions are deleted and false returned:
    // no version is to be made. Throws TuckloError when a version cannot be moved or deleted.
    bool makeRoom(const QString &storedName, int keep) const;

private:
    QString m_folder;
};
