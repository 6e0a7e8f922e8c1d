#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <limits>

class Trash;

// "Check Data": makes the item table and the data folder agree again. This part does what
// touches the disk, off the user-interface thread, from a copy of the items taken before it
// starts; DataCheckJob applies the outcome to the table and the icon list.
namespace DataCheck {

// The words of the log, translated once on the user-interface thread.
struct Words
{
    QString checking = QStringLiteral("Checking");
    QString checkingImage = QStringLiteral("Checking image");
    QString ok = QStringLiteral("OK");
    QString deleted = QStringLiteral("Deleted");
    QString inTrash = QStringLiteral("in the trash at %1");
    QString noTrash = QStringLiteral("deleted for good, as no trash could be made: %1");
    QString notAVersion = QStringLiteral("kept: its name is not a version number, \";\" and a stored name");
    QString madeMeanwhile = QStringLiteral("kept: made while the check ran");
    QString stopped = QStringLiteral("The check stopped: %1");
    QString tableReplaced =
        QStringLiteral("another history was loaded while the check ran; its items were left as they are");

    static Words translated();
};

// What the check knows of an item.
struct Item
{
    qint64 id = 0;
    QString caption;
    qint32 contentType = 0;
};

struct Request
{
    QVector<Item> items; // in table order
    QString dataFolder;  // ends with "/"
    QString versionsFolder;
    bool zipFolder = false;
    int versionsToKeep = 1;
    // When the copy of the items was taken (CLOCK_REALTIME, nanoseconds): an entry changed
    // since then may belong to an item added meanwhile and is left alone.
    qint64 startedAtNs = std::numeric_limits<qint64>::max();
};

// A file, version file or folder the check took away.
struct Removal
{
    QString path;
    QString trashedPath; // empty when it was deleted for good
};

struct DiskOutcome
{
    QList<qint64> itemsWithoutCopy; // an empty caption, or no stored copy in either form
    QList<Removal> removals;
    int deletions = 0; // items and removals
    QString error;     // why the check stopped early; empty when it went through
};

// Where the check reports while it runs; called on the checking thread.
struct Reporting
{
    std::function<void(const QString &line)> line;
    // True for a stored name (without regard to case) that an item got after the copy of the
    // items was taken: its stored copy is no orphan.
    std::function<bool(const QString &storedName)> ownedMeanwhile = [](const QString &) { return false; };
};

// The entries lying directly in a folder, from one listing: file names (links and other
// non-folders count as files) and folder names. A missing folder lists nothing.
struct Listing
{
    QSet<QString> files;
    QSet<QString> folders;
    QStringList order; // every name, in the order of the listing
};
Listing listFolder(const QString &folder);

// Steps 2 to 4 of the check: items, stored copies, version files. Files and folders go to
// the trash, or are deleted for good when none can be made. The first one that can be
// neither ends the check; the outcome says why.
DiskOutcome checkDisk(const Request &request, Trash &trash, const Words &words, const Reporting &reporting);

// Step 5, for the icons from index 7 on: which ones no item uses, as the check meets them
// while it renumbers (each one removed lowers the later ones).
struct IconOutcome
{
    QList<int> removed; // indexes in the list as it was, ascending
    QStringList lines;
    // The content type an item of the given type gets once the icons are removed.
    qint32 renumbered(qint32 contentType) const;
};
IconOutcome checkIcons(int iconCount, const QSet<qint32> &usedContentTypes, const Words &words);

} // namespace DataCheck
