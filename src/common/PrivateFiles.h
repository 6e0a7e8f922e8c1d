#pragma once

#include <QString>

// What the program keeps is readable by its user alone: folders 0700, files 0600. The
// scrambler of the history files hides nothing from another user who can read them.
namespace PrivateModes {
constexpr unsigned Folder = 0700;
constexpr unsigned File = 0600;
} // namespace PrivateModes

// Creates the folder (its parent must exist) with mode 0700, whatever the umask. False
// with errno set when it cannot be made, also when something lies at path already: a
// folder made here is never one that was there before.
bool makePrivateFolder(const QString &path);

// Creates the folder and its missing parents, each one made 0700; folders that exist stay
// as they are. False when path is no folder afterwards.
bool makePrivatePath(const QString &path);

// Gives the open file mode 0600. False with errno set on failure.
bool makeOpenFilePrivate(int fd);

enum class LinkHandling {
    Follow, // a folder of the program's reached through a link (a data folder on another disk)
    Skip    // what lies in a folder: a link there and what it points to stay as they are
};

// Takes the group's and others' permissions off the file or folder at path; the owner's
// stay. Nothing lying at path is no failure. False with errno set when the mode cannot be
// read or changed.
bool removeOthersAccess(const QString &path, LinkHandling links);
