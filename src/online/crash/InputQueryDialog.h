#pragma once

#include "InputQuery.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;

// A small dialog asking for one line of text per prompt: a word-wrapped label over each
// edit, OK (the default) and Cancel at the bottom right. A prompt that starts with a control
// character loses it and gets an edit that hides what is typed.
class InputQueryDialog : public QDialog
{
    Q_OBJECT

public:
    InputQueryDialog(const QString &caption, const QStringList &prompts, const QStringList &values,
                     QWidget *parent = nullptr);

    QStringList values() const;

    // Shows the dialog modally; the edited values when the user pressed OK.
    static std::optional<QStringList> ask(const QString &caption, const QStringList &prompts, const QStringList &values,
                                          QWidget *parent = nullptr);

private:
    void centreOnScreen();

    QList<QLineEdit *> m_edits;
};

// Asks through an InputQueryDialog.
class DialogInputQuery final : public InputQuery
{
public:
    std::optional<QString> ask(const QString &caption, const QString &prompt, const QString &value) override;
};
