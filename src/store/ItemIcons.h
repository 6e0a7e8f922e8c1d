#pragma once

#include "IconList.h"

#include <QString>
#include <functional>
#include <optional>

class FileTypeIcons;

// What LoadItemIcons did with an "Icons.stm" it could not read.
struct IconsFileDamage
{
    QString reason;       // what was wrong with the file
    QString movedAsideTo; // where the old file now lies
};

// Makes the icons of items and keeps the icon list and "Icons.stm" in step.
class ItemIcons
{
public:
    // iconsFilePath: "Icons.stm" in the settings folder.
    ItemIcons(QString iconsFilePath, FileTypeIcons &fileTypeIcons);

    const IconList &iconList() const { return m_list; }
    QString iconsFilePath() const { return m_iconsFilePath; }
    // After a switch of the data folder; the next LoadItemIcons reads the new file.
    void setIconsFilePath(const QString &path) { m_iconsFilePath = path; }

    // Makes the icon of the file at path, appends it to the icon list and returns its
    // index, the item's content type. A picture named with one of the picture extensions,
    // written exactly so (".png" but not ".PNG"), gets a thumbnail (3 when it cannot be
    // read); another existing file its own desktop icon; a missing file the icon of its
    // type (1 when there is none). Every call with a path appends a new icon.
    // An empty path returns 0 on first start (the map is empty) and otherwise 1; it maps
    // the icons not mapped yet, as do all calls. Whenever the list has outgrown the map,
    // the map is extended and "Icons.stm" written. Errors end the call and return the
    // value reached so far; nothing is thrown.
    int AddItemIcon(const QString &path);

    // Loads "Icons.stm" and maps every icon; without the file, starts from the built-in
    // icons and writes it. A file that cannot be read is never overwritten: it is moved
    // aside, the list starts from the built-in icons, and the result says where the old
    // file lies so that the user can be told. Throws TuckloError when it cannot be moved
    // aside; the list then never writes over it. Calls the picture-column hook at the end.
    [[nodiscard]] std::optional<IconsFileDamage> LoadItemIcons();

    // Takes the icons at these indexes (7 and above) out of the list, as the data check does
    // with icons no item uses; then the map is rebuilt as AddItemIcon with an empty path
    // does, "Icons.stm" written and the picture columns refilled.
    void removeIcons(const QList<int> &indexes);

    // The grid views set this to refill their picture columns from the icon list.
    void setFillPictureColumns(std::function<void()> fill) { m_fillPictureColumns = std::move(fill); }
    // Asks the views to refill their picture columns; does nothing before one is set.
    void FillPictureColumns();

    // The extension of a path's file name as written, with its dot (".PNG"); empty when none.
    static QString extensionAsWritten(const QString &path);

private:
    int iconOfExistingFile(const QString &path);
    int iconOfFileType(const QString &extension);
    void mapAndSaveWhenOutgrown();
    IconsFileDamage moveDamagedFileAside(const QString &reason);

    QString m_iconsFilePath;
    FileTypeIcons &m_fileTypeIcons;
    IconList m_list;
    std::function<void()> m_fillPictureColumns;
    bool m_iconsFileBlocked = false; // a damaged file is still in place
};

// A 24x24 thumbnail of the picture file, stretched to the full square on a transparent
// background; a null image when the file is not a readable picture.
QImage pictureThumbnail(const QString &path);
