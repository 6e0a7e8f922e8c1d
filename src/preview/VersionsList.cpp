/*
 * Lists a stored file and its earlier versions, and turns clicks and keys into signals that carry
 * a path. Entries hold just a name and, for the current file, a marker; the path is worked out on
 * use from the two locations showVersionsOf remembered. Nothing is emitted when no file exists at
 * that path by then.
 */
#include "VersionsList.h"

#include "capture/FileVersions.h"
#include "common/Translate.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Set on the current file's entry alone; on the others the missing value reads as false.
constexpr int CurrentFileRole = Qt::UserRole + 1;
} // namespace

VersionsList::VersionsList(QWidget *parent)
    : QObject(parent), m_box(new QGroupBox(parent)), m_list(new QListWidget(m_box))
{
    m_list->setObjectName(QStringLiteral("lvVersions"));
    m_list->setAccessibleName(QStringLiteral("Versions"));
    auto *layout = new QVBoxLayout(m_box);
    layout->addWidget(m_list);
    m_box->hide();
    connect(m_list, &QListWidget::itemClicked, this, &VersionsList::clicked);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &VersionsList::doubleClicked);
    m_list->installEventFilter(this);
}

// From the keyboard: Space previews the focused version as a click does, Enter opens it as a
// double-click does.
bool VersionsList::eventFilter(QObject *watched, QEvent *event)
{
    // The handlers dereference the entry, so keys are left to the list while it has no current
    // item.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->currentItem()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad arrives with the keypad modifier, which must not count as a
        // modifier here.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                doubleClicked(m_list->currentItem());
                return true;
            case Qt::Key_Space:
                clicked(m_list->currentItem());
                return true;
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget *VersionsList::widget() const
{
    return m_box;
}

void VersionsList::clear()
{
    m_list->clear();
    m_storedPath.clear();
    m_box->hide();
}

// Entries are appended to those already in the list, so clear() has to come before showing another
// file.
void VersionsList::showVersionsOf(const QString &caption, const QString &storedPath, const QString &versionsFolder)
{
    m_storedPath = storedPath;
    m_versionsFolder = versionsFolder;
    const FileVersions versions(versionsFolder);
    // Giving the list as parent also appends the entry, which puts the current file first.
    auto *current = new QListWidgetItem(caption, m_list);
    current->setData(CurrentFileRole, true);
    for (const int number : versions.versionNumbers(caption))
        new QListWidgetItem(QFileInfo(versions.versionPath(number, caption)).fileName(), m_list);
    m_box->setTitle(TranslateText(QStringLiteral("Versions for")) + QStringLiteral(": ") + caption);
    // The current file always takes one entry, so a single earlier version makes the count 2 and
    // shows the box.
    m_box->setVisible(m_list->count() > 1);
}

void VersionsList::clicked(QListWidgetItem *entry)
{
    const bool isCurrent = entry->data(CurrentFileRole).toBool();
    // The marker decides, not the name or row. The folder is joined to the name as it is, so it
    // must end with a separator.
    const QString path = isCurrent ? m_storedPath : m_versionsFolder + entry->text();
    if (QFileInfo(path).isFile())
        emit previewRequested(path);
}

void VersionsList::doubleClicked(QListWidgetItem *entry)
{
    if (entry->data(CurrentFileRole).toBool())
        return;
    const QString path = m_versionsFolder + entry->text();
    if (QFileInfo(path).isFile())
        emit openRequested(path);
}
