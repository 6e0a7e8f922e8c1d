/*
 * Runs the settings dialog from building its pages to storing what they hold. The constructor
 * registers each page through addPage, translates the texts, then loads every page from the store.
 * On OK, accept has writeSettings save all pages, saves the store, and then offers to convert the
 * stored copies if the zip choice calls for it. The dialog closes only if no write failed and the
 * conversion was finished, declined or not needed; otherwise it stays open for another try.
 */
#include "TfrmSettings.h"

#include "ApplicationPage.h"
#include "ClipboardPage.h"
#include "DataFoldersPage.h"
#include "DataImportAction.h"
#include "EmailPage.h"
#include "IntegrityPage.h"
#include "PersonalizationPage.h"
#include "SoundFileChoice.h"
#include "SourcesPage.h"
#include "TranslationsPage.h"
#include "ZipConversionPopup.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "common/TuckloError.h"
#include "history/TranslateForm.h"
#include "platform/Prompter.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(const SettingsDialogContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(TranslateText(QStringLiteral("Settings")));
    setAccessibleName(windowTitle());
    setModal(true);

    m_categories = new QLabel(TranslateText(QStringLiteral("Categories")));
    m_navigation = new QListWidget;
    m_navigation->setObjectName(QStringLiteral("nbCategories"));
    m_navigation->setAccessibleName(TranslateText(QStringLiteral("Categories")));
    m_navigation->setFixedWidth(170);
    m_navigation->setIconSize(QSize(20, 20));
    m_navigation->setSpacing(3);
    m_categories->setBuddy(m_navigation);
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("pcPages"));
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("lblPageTitle"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    m_heading->setFont(headingFont);

    const DataFolders &folders = m_context.folders;
    // Pages that later methods ask directly are kept in members; the others are reached only
    // through m_allPages.
    m_personalization = new PersonalizationPage(folders.settingsFolder, m_context.sound, m_context.prompter);
    m_application = new ApplicationPage(m_context.programPath, m_context.prompter);
    m_sources = new SourcesPage(folders);
    const QStyle *look = style();
    // The order of the addPage calls is the order of the categories and fixes the indexes for
    // showPage: personalization is 0, clipboard 1, data folders 2, translations 3, email 4,
    // application 5, sources 6 and integrity 7.
    addPage(m_personalization, look->standardIcon(QStyle::SP_FileDialogInfoView));
    addPage(new ClipboardPage, look->standardIcon(QStyle::SP_FileDialogContentsView));
    m_dataFolders = new DataFoldersPage(folders);
    addPage(m_dataFolders, look->standardIcon(QStyle::SP_DirIcon));
    // This page gets the store and the save function themselves because it writes a chosen
    // language at once, without waiting for OK.
    addPage(new TranslationsPage({m_context.settings, m_context.saveSettings, folders.settingsFolder,
                                  m_context.prompter, m_context.internetConnected, m_context.shippedTranslations}),
            look->standardIcon(QStyle::SP_DriveNetIcon));
    addPage(new EmailPage, look->standardIcon(QStyle::SP_DialogOkButton));
    addPage(m_application, look->standardIcon(QStyle::SP_ComputerIcon));
    addPage(m_sources, look->standardIcon(QStyle::SP_DirOpenIcon));
    addPage(new IntegrityPage(m_context.dataCheck, &m_context.settings),
            look->standardIcon(QStyle::SP_DialogApplyButton));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslateText(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslateText(QStringLiteral("Cancel")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSettings::accept);
    // reject is not overridden, so Cancel closes the dialog without going through writeSettings.
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSettings::reject);

    auto *navigationColumn = new QVBoxLayout;
    navigationColumn->addWidget(m_categories);
    navigationColumn->addWidget(m_navigation, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(navigationColumn);
    auto *pageColumn = new QVBoxLayout;
    pageColumn->addWidget(m_heading);
    pageColumn->addWidget(m_pages, 1);
    body->addLayout(pageColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    // Enter is OK wherever the focus is, except on a button of a page, which Enter presses.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    connect(m_navigation, &QListWidget::currentRowChanged, this, [this](int row) {
        m_pages->setCurrentIndex(row);
        // The row is -1 when no entry is current, and converted to size_t that would index far
        // outside m_allPages.
        if (row >= 0)
            m_heading->setText(m_allPages[std::size_t(row)]->title());
    });

    // The import is attached only when the context supplies one. The page can be found as a child
    // because adding it to the stack made it one.
    if (auto *dataFolders = findChild<DataFoldersPage *>(); dataFolders && m_context.dataImport)
        new DataImportAction(*dataFolders, *m_context.dataImport, m_context.prompter);
    // Translating comes before loading, while the pages still hold only their own captions and not
    // the user's stored values.
    TranslateForm(this);
    for (SettingsPage *page : m_allPages)
        page->load(m_context.settings);
    // Remembered now because the pages write to the store before convertStoredCopiesWhenAsked
    // compares the box with the earlier state.
    m_currentlyZipped = m_context.settings.read(SettingKeys::ZipFolder);
    showPage(0);

    // Takes the larger value in each direction: a hint of 700 by 600 gives 760 by 600.
    resize(sizeHint().expandedTo(QSize(760, 560)));
    // Must follow resize, as rect() supplies half the final size. On a free area of 1920 by 1040
    // at the origin, a 760 by 560 dialog moves to 959-379, 519-279, which is 580, 240.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Page list, stack and navigation must grow together, since one row number indexes all three. The
// stack takes ownership of the page, so m_allPages only points to it.
void TfrmSettings::addPage(SettingsPage *page, const QIcon &icon)
{
    m_allPages.push_back(page);
    m_pages->addWidget(page);
    m_navigation->addItem(new QListWidgetItem(icon, page->title()));
}

// index must be a valid page number; it is not checked here. Selecting the row normally updates
// stack and heading through the signal, but no signal comes when the row is already current, so
// both are also set directly.
void TfrmSettings::showPage(int index)
{
    m_navigation->setCurrentRow(index);
    m_pages->setCurrentIndex(index);
    m_heading->setText(m_allPages[std::size_t(index)]->title());
}

void TfrmSettings::showPageAlone(Page page)
{
    for (std::size_t index = 0; index < m_allPages.size(); ++index) {
        const SettingsPage *candidate = m_allPages[index];
        // The sources page is known by its member, while the email page has none and is recognised
        // by its type.
        if (page == Page::Sources ? candidate == m_sources : qobject_cast<const EmailPage *>(candidate) != nullptr)
            showPage(int(index));
    }
    // Only the navigation disappears. All pages remain in m_allPages, so OK still saves every one
    // of them.
    m_categories->hide();
    m_navigation->hide();
}

// This and the three getters below pass the question on to a page, so they must be called while
// the dialog still exists.
bool TfrmSettings::changeHotKey() const
{
    return m_application->hotKeyChanged();
}

bool TfrmSettings::changedWorkingFolder() const
{
    return m_dataFolders->changedWorkingFolder();
}

QString TfrmSettings::dateFormat() const
{
    return m_application->dateFormat();
}

QString TfrmSettings::timeFormat() const
{
    return m_application->timeFormat();
}

// An exception from any step skips the ones after it, while values already put in the store stay
// there for accept to save.
void TfrmSettings::writeSettings()
{
    SettingsStore &settings = m_context.settings;
    for (SettingsPage *page : m_allPages)
        page->save(settings);
    // The callback is optional. The value is read back from the store, so the pages must have
    // saved before this.
    if (m_context.setAero)
        m_context.setAero(settings.read(SettingKeys::Aero));

    // Comes after the pages' own saves so that these values are the ones that remain. Stored
    // records the resulting name, Cleared empties it and also turns the sound off, and any other
    // outcome leaves both settings alone.
    const SoundFileChoice::Outcome sound =
        SoundFileChoice::store(m_personalization->soundFieldText(), m_context.folders.settingsFolder);
    if (sound.kind == SoundFileChoice::Outcome::Kind::Stored) {
        settings.write(SettingKeys::SoundFile, sound.name);
    } else if (sound.kind == SoundFileChoice::Outcome::Kind::Cleared) {
        settings.write(SettingKeys::SoundFile, QString());
        settings.write(SettingKeys::PlaySound, false);
    }

    m_application->applyStartAtLogIn();
}

void TfrmSettings::accept()
{
    // The message is held back until the settings are saved and the wait cursor is gone.
    QString failure;
    {
        WaitCursor waitCursor;
        try {
            writeSettings();
        } catch (const TuckloError &error) {
            failure = error.message();
        }
        // Whatever failed above, what was written is kept.
        m_context.saveSettings();
    }
    // Runs even after a failed write, but the failure then keeps the dialog open whatever the
    // result is.
    const bool converted = convertStoredCopiesWhenAsked();
    if (!failure.isEmpty()) {
        qCWarning(lcSettings) << "The settings dialog could not apply every setting:" << failure;
        m_context.prompter.informOfError(failure);
        return;
    }
    if (converted)
        QDialog::accept();
}

bool TfrmSettings::convertStoredCopiesWhenAsked()
{
    const bool zipped = m_dataFolders->zipTicked();
    const QString &dataFolder = m_context.folders.dataFolder;
    // Either reason is enough: a box that differs from the last completed form, or a conversion
    // left unfinished even though the box matches.
    if (zipped == m_currentlyZipped && !UnfinishedZipConversion(dataFolder))
        return true;
    const Prompter::Button answer =
        m_context.prompter.ask(TranslateText(QStringLiteral("This process may take awhile, continue")) + u'?',
                               {Prompter::Button::Yes, Prompter::Button::No});
    if (answer != Prompter::Button::Yes) {
        // accept has already saved the new choice, so a No has to undo it in the box and in the
        // store. If the copies are plain and the box was just ticked, both go back to unticked and
        // the dialog may close.
        m_dataFolders->setZipTicked(m_currentlyZipped);
        m_context.settings.write(SettingKeys::ZipFolder, m_currentlyZipped);
        m_context.saveSettings();
        return true;
    }

    const StorageForm form = zipped ? StorageForm::Zipped : StorageForm::Plain;
    ZipConversionPopup progress(this);
    // A function from the context takes precedence. Otherwise the popup runs the conversion on its
    // worker thread; the reference to dataFolder holds because run returns only after that thread
    // has ended.
    const ZipConversionOutcome outcome = m_context.convertStoredCopies
        ? m_context.convertStoredCopies(form, progress)
        : progress.run([&dataFolder, form](const std::atomic_bool &cancel, const ZipConversionProgress &report) {
              return ConvertStoredCopies(dataFolder, form, cancel, report);
          });
    switch (outcome.end) {
    case ZipConversionOutcome::End::Finished:
        // Updated only here. After a cancel or a failure the old value stays, so the next OK still
        // sees a difference and asks again.
        m_currentlyZipped = zipped;
        // At most the first 20 names are listed, so 35 items left give a message with 20.
        if (!outcome.leftAsTheyAre.isEmpty())
            m_context.prompter.inform(TranslateText(QStringLiteral("These stored items were left as they are:"))
                                      + QStringLiteral("\r\n")
                                      + outcome.leftAsTheyAre.mid(0, 20).join(QStringLiteral("\r\n")));
        return true;
    case ZipConversionOutcome::End::Cancelled:
        m_context.prompter.inform(
            TranslateText(QStringLiteral("The conversion was stopped after %1 of %2 stored items. Every item can still "
                                         "be used; press OK again to finish it."))
                .arg(outcome.converted)
                .arg(outcome.total));
        return false;
    case ZipConversionOutcome::End::Failed:
        qCWarning(lcSettings) << "The conversion of the stored copies stopped at a failure";
        m_context.prompter.informOfError(
            TranslateText(QStringLiteral("The conversion stopped at a stored item that could not be converted: %1\r\n"
                                         "The items before it were converted; every item can still be used."))
                .arg(outcome.error));
        return false;
    }
    // Each case above returns, so this is reached only if outcome.end holds none of them.
    return true;
}
