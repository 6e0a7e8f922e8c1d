/*
 * Reads a folder tree depth first into a flat list, and turns such a list into widget items.
 * Parents are kept as indexes and a folder is appended before its contents, so one pass over the
 * list can resolve them. Only the reading half is free of widgets.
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
    FolderWalk(FolderListing &listing, int maxNodes, const std::atomic_bool *cancelled)
        : m_listing(listing), m_left(maxNodes), m_cancelled(cancelled)
    {
    }

    bool walk(int parent, const QString &path)
    {
        const QDir dir(path);
        // A set flag is noticed on entering a folder; folders already being listed still add their
        // own names.
        if (!dir.exists() || !dir.isReadable() || stopped())
            return false;
        const auto filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        bool complete = true;
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | filters, QDir::Name)) {
            // Checked before adding, so a tree with exactly maxNodes entries still counts as
            // complete.
            if (m_left <= 0)
                return false;
            const int node = add(sub.fileName(), parent, true);
            // The walk stands before "&& complete", as one unreadable sub-folder would otherwise
            // keep its later siblings from being walked.
            if (!sub.isSymLink())
                complete = walk(node, sub.filePath()) && complete;
        }
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files | filters, QDir::Name)) {
            if (m_left <= 0)
                return false;
            add(file.fileName(), parent, false);
        }
        return complete;
    }

private:
    int add(const QString &name, int parent, bool folder)
    {
        m_listing.nodes.append({name, parent, folder});
        --m_left;
        return int(m_listing.nodes.size()) - 1;
    }

    bool stopped() const { return m_cancelled && m_cancelled->load(); }

    FolderListing &m_listing;
    int m_left;
    const std::atomic_bool *m_cancelled;
};

} // namespace

FolderListing ListFolderTree(const QString &folder, int maxNodes, const std::atomic_bool *cancelled)
{
    FolderListing listing;
    listing.complete = FolderWalk(listing, maxNodes, cancelled).walk(-1, folder);
    return listing;
}

void FillFolderTree(QTreeWidget *tree, const QString &rootText, const FolderListing &listing)
{
    const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    auto *root = new QTreeWidgetItem(QStringList{rootText});
    root->setIcon(0, folderIcon);
    QVector<QTreeWidgetItem *> items;
    items.reserve(listing.nodes.size());
    // items[i] belongs to nodes[i]: a node with parent 0 goes under items[0], which exists by
    // then.
    for (const FolderListing::Node &node : listing.nodes) {
        auto *item = new QTreeWidgetItem(QStringList{node.name});
        if (node.folder)
            item->setIcon(0, folderIcon);
        (node.parent < 0 ? root : items[node.parent])->addChild(item);
        items.append(item);
    }
    tree->addTopLevelItem(root);
    tree->expandAll();
    tree->scrollToItem(root);
}
