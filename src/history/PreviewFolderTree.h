#pragma once

#include <QString>

class QTreeWidget;

// Fills a tree with a folder's sub-folders (first, each with its own contents) and files,
// names sorted. Symbolic links are shown but never followed, and the walk stops after
// maxNodes nodes so a huge tree cannot hang the window. Returns false when the folder
// cannot be listed or the walk was cut short; the nodes added so far stay.
bool FillFolderTree(QTreeWidget *tree, const QString &rootText, const QString &folder, int maxNodes = 20000);
