#pragma once

#include "PreviewViewer.h"

class LongSteps;
class QStackedWidget;
class QTreeWidget;

// A folder and everything below it as a tree (tvItem), scanned on a worker.
class FolderTreeViewer : public PreviewViewer
{
public:
    FolderTreeViewer(QStackedWidget &stack, LongSteps &steps);

    QWidget *widget() const override;
    void clear() override;

    // The folder's contents below a root node named rootText.
    void showFolder(const QString &rootText, const QString &folder);
    void copyFrom(const FolderTreeViewer &other);

private:
    QStackedWidget &m_stack;
    LongSteps &m_steps;
    QTreeWidget *m_tree;
};
