#include "FolderTreeViewer.h"

#include "LongSteps.h"
#include "PreviewFolderTree.h"

#include <QStackedWidget>
#include <QTreeWidget>

namespace {
constexpr int MaxTreeNodes = 20000;
} // namespace

FolderTreeViewer::FolderTreeViewer(QStackedWidget &stack, LongSteps &steps)
    : m_stack(stack), m_steps(steps), m_tree(new QTreeWidget(&stack))
{
    m_tree->setObjectName(QStringLiteral("tvItem"));
    m_tree->setAccessibleName(QStringLiteral("Preview"));
    m_tree->setHeaderHidden(true);
    m_stack.addWidget(m_tree);
}

QWidget *FolderTreeViewer::widget() const
{
    return m_tree;
}

void FolderTreeViewer::clear()
{
    m_tree->clear();
}

void FolderTreeViewer::showFolder(const QString &rootText, const QString &folder)
{
    m_steps.run<FolderListing>(
        LongSteps::ScanningFolder,
        [folder](const std::atomic_bool &cancelled) { return ListFolderTree(folder, MaxTreeNodes, &cancelled); },
        [this, rootText](const FolderListing &listing) {
            m_tree->clear();
            FillFolderTree(m_tree, rootText, listing);
            m_stack.setCurrentWidget(m_tree);
        });
}

void FolderTreeViewer::copyFrom(const FolderTreeViewer &other)
{
    for (int i = 0; i < other.m_tree->topLevelItemCount(); ++i)
        m_tree->addTopLevelItem(other.m_tree->topLevelItem(i)->clone());
    m_tree->expandAll();
    m_stack.setCurrentWidget(m_tree);
}
