#pragma once

#include "PreviewViewer.h"

#include <QObject>

class QGroupBox;
class QListWidget;
class QListWidgetItem;

// The versions of a stored file (lvVersions), below the preview: the current file first,
// then the earlier versions kept in the versions folder. It only shows when there is an
// earlier version.
class VersionsList : public QObject, public PreviewViewer
{
    Q_OBJECT

public:
    explicit VersionsList(QWidget *parent);

    // The box around the list.
    QWidget *widget() const override;
    void clear() override;

    void showVersionsOf(const QString &caption, const QString &storedPath, const QString &versionsFolder);

signals:
    // An entry was clicked: its file is to be previewed.
    void previewRequested(const QString &path);
    // An earlier version was double-clicked: it is to be opened with its program.
    void openRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clicked(QListWidgetItem *entry);
    void doubleClicked(QListWidgetItem *entry);

    QGroupBox *m_box;
    QListWidget *m_list;
    QString m_storedPath;
    QString m_versionsFolder;
};
