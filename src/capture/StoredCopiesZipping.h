#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// Converts every stored copy of a data folder to the other storage form: plain files and
// folders into "-File.zip" / "-Folder.zip" archives, or those archives back. No copy is
// ever lost on the way: each new form is written under a temporary name, checked, renamed
// into place, and only then is the old form removed (a folder first renamed aside, so it
// is whole or gone). A conversion that stops anywhere (an error, Cancel, a crash, a kill)
// leaves every copy readable in one form or both, and running it again finishes the job.

enum class StorageForm { Plain, Zipped };

struct ZipConversionOutcome
{
    enum class End { Finished, Cancelled, Failed };

    End end = End::Finished;
    int converted = 0; // stored copies converted by this run
    int total = 0;     // stored copies that were in the other form when it began
    // Copies left as they are, each "name: reason": archives that could unpack outside
    // their place or are no archives, folders holding symbolic links.
    QStringList leftAsTheyAre;
    QString error; // why it stopped (Failed)
};

// Progress after each copy: how many of the total are done.
using ZipConversionProgress = std::function<void(int done, int total)>;

// Converts the stored copies lying directly in dataFolder (ending with "/") into form.
// The settings folder, our own temporary names and symbolic links are never touched. A set
// cancel flag stops the run between two copies. Runs on any thread; touches nothing but
// the files of dataFolder and a note in its settings folder that a run has not finished.
ZipConversionOutcome ConvertStoredCopies(const QString &dataFolder, StorageForm form, const std::atomic_bool &cancel,
                                         const ZipConversionProgress &progress = {});

// The form a conversion of dataFolder was working towards when it stopped before its end.
std::optional<StorageForm> UnfinishedZipConversion(const QString &dataFolder);

// Why a name read from an archive cannot be unpacked below a folder of ours, or nothing
// when it can: relative, "/" between parts, none of them empty, "." or "..", no "\" or
// control characters.
std::optional<QString> ArchivedNameRefusal(const QString &name);
