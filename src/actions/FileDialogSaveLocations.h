#pragma once

#include "SaveLocationChooser.h"

class QWidget;

// "Save Item As..." asks with the desktop's file dialogs, starting in the folder chosen
// last (the documents folder at first). The dialog itself does not ask before replacing a
// file: the save asks its own question.
class FileDialogSaveLocations final : public SaveLocationChooser
{
public:
    explicit FileDialogSaveLocations(QWidget *parent);

    QString chooseFolder() override;
    QString chooseFile(const QString &proposedName, const QString &defaultExtension) override;

private:
    QWidget *m_parent;
    QString m_lastFolder;
};
