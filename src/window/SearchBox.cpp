/*
 * Turns typing, keys and buttons into three requests: search, clear, or move on to the list. Edits
 * start the m_pause timer, and its timeout, Enter and the "Search" button all end in searchNow,
 * which picks the signal by whether the box is empty. The box does no searching itself.
 */
#include "SearchBox.h"

#include "common/Translate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

SearchBox::SearchBox(QWidget *parent) : QLineEdit(parent), m_pause(new QTimer(this))
{
    setObjectName(QStringLiteral("beFilter"));
    setAccessibleName(TranslateText(QStringLiteral("Search")));
    setPlaceholderText(TranslateText(QStringLiteral("Search")));

    const QStyle *style = QApplication::style();
    QAction *search = addAction(style->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("beFilterSearch"));
    search->setText(TranslateText(QStringLiteral("Search"))); // names its button for screen readers
    search->setToolTip(search->text());
    QAction *clear = addAction(style->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("beFilterClear"));
    clear->setText(TranslateText(QStringLiteral("Clear")));
    clear->setToolTip(clear->text());

    m_pause->setSingleShot(true);
    m_pause->setInterval(TypingPauseMs);
    connect(m_pause, &QTimer::timeout, this, &SearchBox::searchNow);
    // textEdited comes only from the user's edits, not from setText or clear, so RunSearch and
    // ClearSearch start no pause. Each edit restarts it: keys at 0, 200 and 400 ms give one search
    // at 700 ms.
    connect(this, &QLineEdit::textEdited, m_pause, qOverload<>(&QTimer::start));
    connect(this, &QLineEdit::returnPressed, this, &SearchBox::searchNow);
    connect(search, &QAction::triggered, this, &SearchBox::searchNow);
    connect(clear, &QAction::triggered, this, &SearchBox::ClearSearch);
}

void SearchBox::RunSearch(const QString &text)
{
    setText(text);
    searchNow();
}

void SearchBox::searchNow()
{
    // Without this, pressing Enter during the pause would search a second time when the timer ran
    // out.
    m_pause->stop();
    if (text().isEmpty())
        emit clearRequested();
    else
        emit searchRequested(text());
}

void SearchBox::keyPressEvent(QKeyEvent *event)
{
    // Some platforms report the arrows of the keypad with KeypadModifier, so it is let through.
    // Combinations with Shift, Ctrl or Alt go to QLineEdit.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            if (text().isEmpty())
                emit listRequested();
            else
                ClearSearch();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            // A search still waiting runs first, so that it is requested before the list is.
            if (m_pause->isActive())
                searchNow();
            emit listRequested();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SearchBox::ClearSearch()
{
    m_pause->stop();
    clear();
    emit clearRequested();
}
