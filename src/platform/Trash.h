#pragma once

#include <QString>

// The desktop's trash: a file or folder moved there can be brought back by the user.
class Trash
{
public:
    struct Outcome
    {
        bool moved = false;
        QString trashedPath; // where it now lies, when moved
        QString error;       // why not, otherwise
    };

    virtual ~Trash() = default;

    // Moves the file, folder tree or link at path into the trash of the file system it lies
    // on, without following links. Never copies: a file system without a usable trash
    // leaves path where it is and says so.
    virtual Outcome moveToTrash(const QString &path) = 0;
};
