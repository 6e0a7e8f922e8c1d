#pragma once

#include "ItemRecord.h"

#include <QString>

#include <functional>
#include <optional>

// "Import Data": the items of another data folder, with their stored copies, copied into the
// data folder in use. This part decides and copies, row by row, off the user-interface
// thread; DataImportJob adds the rows to the table. The other history is only read.
namespace DataImport {

// Why an import from this folder does not start: no folder given, the folder in use (also
// when spelt differently), a folder that does not exist, or one without "QuillonSettings/".
std::optional<QString> refusal(const QString &fromFolder, const QString &currentFolder);

// Why a stored name of the other history must not touch the disk: empty, "/", "..", NUL
// or another control character. nullopt for a plain file name.
std::optional<QString> nameRefusal(const QString &name);

// The extension of a file name as written, with its dot; empty when there is none.
QString extensionOf(const QString &name);

// The name the copy gets: name itself when it is not taken, otherwise, for the smallest d
// from 1 up that is free, name + d + the name's extension (a.txt -> a.txt1.txt) for a file
// and name + d for a folder.
QString freeName(const QString &name, bool folder, const std::function<bool(const QString &)> &taken);

// A row ready to be added, with what its copy was named.
struct ImportedRow
{
    ItemRecord record; // ID 0; caption and content follow a new name
    // The stored copy of a file-like row: its icon gives the content type.
    QString iconPath;
};

// One row of the other history at a time.
class RowImporter
{
public:
    // Folders end with "/".
    RowImporter(QString fromFolder, QString dataFolder, std::function<bool(const QString &)> isLinkOrAddress);

    // Copies the row's stored copy, if it has one, and returns the row to add; nullopt, with
    // the reason, for a row that is refused (a hostile name, a link or special file where
    // its copy should be). Throws TuckloError when a copy fails: the import ends there.
    std::optional<ImportedRow> import(const ItemRecord &row, QString &refused);

private:
    bool taken(const QString &name) const;
    QString copyFile(const QString &name);
    QString copyFolder(const QString &name);

    QString m_from;
    QString m_data;
    std::function<bool(const QString &)> m_isLinkOrAddress;
};

} // namespace DataImport
