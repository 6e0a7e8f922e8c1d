/*
 * Checks when the preview pane shows an e-mail form for an item that is an address, and when it
 * lets go of it. The fixture owns a factory that builds real forms on recorded notices and
 * scripted prompts, and the pane gets the form from that factory during BuildPreview().
 */
#include "preview/PreviewFixture.h"

#include "online/mail/SmtpMailSender.h"
#include "online/mail/TfrmEmail.h"
#include "platform/fake/ScriptedPrompter.h"
#include "preview/MailFormFactory.h"
#include "settings/SettingsStore.h"
#include "support/RecordingNotices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Makes e-mail forms the way the program does, on an empty account.
class EmailForms : public MailFormFactory
{
public:
    QWidget *createMailForm(const QString &address) override
    {
        // The empty braces leave out the callbacks, and the final false says that the account is
        // not complete. The form is given this object's own members, so the factory has to outlive
        // it.
        return TfrmEmail::CreateEmail(TfrmEmail::Parts{settings, {}, notices, prompter, sender, {}, {}}, address,
                                      false);
    }

    SettingsStore settings;
    RecordingNotices notices;
    ScriptedPrompter prompter;
    SmtpMailSender sender;
};

class PreviewMailFormTest : public PreviewDataTest
{
protected:
    // A fixture member outlives the pane, which is local to the test body.
    EmailForms m_forms;
};

TEST_F(PreviewMailFormTest, AnAddressItemShowsTheFormAndTheNextItemFreesIt)
{
    PreviewPane pane;
    pane.setMailFormFactory(&m_forms);
    pane.resize(500, 400);
    pane.show();

    pane.BuildPreview(item(QStringLiteral("friend@example.org"), ctText, QStringLiteral("friend@example.org")),
                      m_context);

    // A QPointer turns null when its widget is destroyed, so the check at the end proves deletion
    // and not just hiding.
    QPointer<QWidget> form = pane.mailForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(pane.isAncestorOf(form));
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("txtTo"))->text(), "friend@example.org");

    pane.BuildPreview(item(QStringLiteral("Some text"), ctText, QStringLiteral("Some text")), m_context);
    ASSERT_TRUE(waitUntilBuilt(pane));
    // A widget passed to deleteLater() lives until its DeferredDelete event is handled, so those
    // events are delivered here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(pane.mailForm(), nullptr);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Text);
}

TEST_F(PreviewMailFormTest, ADetachedPreviewShowsNoForm)
{
    // The item and the factory are the same as above, so only the role can account for the missing
    // form.
    PreviewPane pane(PreviewPane::Role::Detached);
    pane.setMailFormFactory(&m_forms);

    pane.BuildPreview(item(QStringLiteral("friend@example.org"), ctText, QStringLiteral("friend@example.org")),
                      m_context);

    EXPECT_EQ(pane.mailForm(), nullptr);
}

} // namespace
