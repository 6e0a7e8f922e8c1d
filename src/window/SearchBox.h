#pragma once

#include <QLineEdit>

class QTimer;

// The search box `beFilter` with its "Search" and "Clear" buttons. Typing asks for a
// search once the user pauses; Enter and the "Search" button ask at once. Esc clears the
// search, and Esc in an empty box or Down hands the focus on to the list.
class SearchBox : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int TypingPauseMs = 300;

    explicit SearchBox(QWidget *parent = nullptr);

    // Empties the box and asks for the search to be removed, as its "Clear" button does.
    void ClearSearch();
    // Puts the text into the box and runs the search at once, as Enter would.
    void RunSearch(const QString &text);

signals:
    void searchRequested(const QString &text);
    void clearRequested();
    // The user leaves the box for the list of items, after any search typed has run.
    void listRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void searchNow();

    QTimer *m_pause;
};
