/*
 * Builds the nodes depth first, with one node budget shared by all levels of the recursion. The
 * root enters the tree before the walk starts, so the tree owns each node as it is attached and a
 * partial result needs no cleanup.
 */
#include "PreviewFolderTree.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QTreeWidget>

namespace {

class FolderWalk
{
public:
    explicit FolderWalk(int maxNodes)
        : m_left(maxNodes), m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon)) {}

    QTreeWidgetItem *folderNode(const QString &text)
    {
        auto *node = new QTreeWidgetItem(QStringList{text});
        node->setIcon(0, m_folderIcon);
        // The root counts too: a limit of 3 allows the root and two entries below it.
        --m_left;
        return node;
    }

    bool walk(QTreeWidgetItem *parent, const QString &path)
    {
        const QDir dir(path);
        if (!dir.exists() || !dir.isReadable())
            return false;
        const auto filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | filters, QDir::Name);
        bool complete = true;
        for (const QFileInfo &sub : folders) {
            // Tested before a node is made, so a folder whose last entry uses up the budget still
            // counts as complete.
            if (m_left <= 0)
                return false;
            QTreeWidgetItem *node = folderNode(sub.fileName());
            parent->addChild(node);
            // walk stands left of && so that it runs even after an earlier sub-folder failed;
            // swapped, later siblings would stay without contents.
            if (!sub.isSymLink())
                complete = walk(node, sub.filePath()) && complete;
        }
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files | filters, QDir::Name)) {
            if (m_left <= 0)
                return false;
            parent->addChild(new QTreeWidgetItem(QStringList{file.fileName()}));
            --m_left;
        }
        return complete;
    }

private:
    int m_left;
    QIcon m_folderIcon;
};

} // namespace

bool FillFolderTree(QTreeWidget *tree, const QString &rootText, const QString &folder, int maxNodes)
{
    FolderWalk walk(maxNodes);
    QTreeWidgetItem *root = walk.folderNode(rootText);
    tree->addTopLevelItem(root);
    const bool complete = walk.walk(root, folder);
    tree->expandAll();
    tree->scrollToItem(root);
    return complete;
}
