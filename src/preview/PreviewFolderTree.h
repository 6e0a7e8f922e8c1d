#pragma once

#include <QString>
#include <QVector>

#include <atomic>

class QTreeWidget;

// The names below a folder, read without widgets so the walk can run on a worker thread.
struct FolderListing
{
    struct Node
    {
        QString name;
        int parent = -1; // index of the folder node holding it; -1 for the listed folder itself
        bool folder = false;
    };

    QVector<Node> nodes;  // each folder is followed by its contents: sub-folders first, then files
    bool complete = true; // false when a folder could not be listed or the walk was cut short
};

// Lists a folder's sub-folders (first, each with its own contents) and files, names
// sorted. Symbolic links are shown but never followed, and the walk stops after maxNodes
// nodes so a huge tree cannot hang the preview. A set cancel flag ends the walk early.
FolderListing ListFolderTree(const QString &folder, int maxNodes = 20000, const std::atomic_bool *cancelled = nullptr);

// Fills the tree with a root node (folder icon) and the listing below it, all expanded.
void FillFolderTree(QTreeWidget *tree, const QString &rootText, const FolderListing &listing);
