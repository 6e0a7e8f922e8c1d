/*
 * Checks a modal question dialog through its child widgets and through the value it returns. The
 * first two tests build the dialog directly and inspect it with onlyEdit(). The last one calls the
 * static ask(), which blocks in its own event loop, so the key presses are queued before the call
 * and run inside it.
 */
#include "online/crash/InputQueryDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QLineEdit *onlyEdit(const QDialog &dialog)
{
    // Searches the whole widget tree. A wrong count only records a failure, and value(0) gives
    // null for an empty list, so the caller can still test the pointer.
    const QList<QLineEdit *> edits = dialog.findChildren<QLineEdit *>();
    EXPECT_EQ(edits.size(), 1);
    return edits.value(0);
}

TEST(InputQueryDialogTest, ShowsThePromptOverTheValueReadyToBeTypedOver)
{
    InputQueryDialog dialog(QStringLiteral("Tucklo"), {QStringLiteral("First line?\r\nSecond line")},
                            {QStringLiteral("ann@example.org")});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tucklo"));
    QLineEdit *edit = onlyEdit(dialog);
    ASSERT_NE(edit, nullptr);
    auto *label = dialog.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The \r\n given in the prompt is expected as a single \n.
    EXPECT_EQ(label->text(), QStringLiteral("First line?\nSecond line"));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(edit->accessibleName(), label->text());
    // The whole value is selected, so the first key typed replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(edit->maxLength(), 255);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(edit->hasFocus());
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->accessibleName(), QStringLiteral("OK"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->accessibleName(), QStringLiteral("Cancel"));
}

TEST(InputQueryDialogTest, APromptStartingWithAControlCharacterHidesWhatIsTyped)
{
    // The escape \x01 ends before the P, which is no hex digit. A prompt starting with a letter
    // from A to F would be read as part of the escape.
    InputQueryDialog dialog(QStringLiteral("Tucklo"), {QStringLiteral("\x01Password")}, {QString()});
    QLineEdit *edit = onlyEdit(dialog);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLabel *>()->text(), QStringLiteral("Password"));
}

TEST(InputQueryDialogTest, EnterGivesTheTypedTextAndEscapeGivesNothing)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        // An empty optional means cancelled, which stays distinct from a list holding an empty
        // text.
        std::optional<QStringList> expected;
    } cases[] = {{"Enter", Qt::Key_Return, QStringList{QStringLiteral("bob@example.org")}},
                 {"Escape", Qt::Key_Escape, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Types into the dialog once its own event loop runs.
        QTimer::singleShot(0, [&c] {
            // ask() creates the dialog itself, so the active modal widget is the way to reach it.
            // The captured case is still alive here because ask() has not returned yet.
            auto *dialog = qobject_cast<InputQueryDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QLineEdit *edit = onlyEdit(*dialog);
            QTest::keyClicks(edit, QStringLiteral("bob@example.org")); // replaces the selected value
            QTest::keyClick(edit, c.key);
        });
        EXPECT_EQ(InputQueryDialog::ask(QStringLiteral("Tucklo"), {QStringLiteral("Email?")},
                                        {QStringLiteral("old@example.org")}),
                  c.expected);
    }
}

} // namespace
