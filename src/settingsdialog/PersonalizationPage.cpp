/*
 * Builds the page for the sound, the double-click choice, the limits, the glass effect, the name
 * and the layout. Most controls are bound to their keys, so the base class loads and saves them.
 * The sound file is handled by hand: load shows the stored name if its file exists,
 * chooseSoundFile puts a full path into the same field, and playSound accepts both forms. Nothing
 * is copied here; the field's text is handed out through soundFieldText.
 */
#include "PersonalizationPage.h"

#include "SoundFileChoice.h"

#include "capture/CaptureSound.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PageParts;

PersonalizationPage::PersonalizationPage(const QString &settingsFolder, CaptureSound &sound, Prompter &prompter,
                                         QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Personalization")), parent), m_settingsFolder(settingsFolder),
      m_sound(sound), m_prompter(prompter)
{
    auto *page = new QVBoxLayout(this);

    m_playSound = named(
        new QCheckBox(TranslateText(QStringLiteral("When an action occurs, please play the following sound file:"))),
        "cbPlaySound", QString());
    page->addWidget(m_playSound);
    auto *soundRow = new QHBoxLayout;
    m_soundFile = named(new QLineEdit, "beSoundFile", TranslateText(QStringLiteral("Sound file")));
    m_soundFile->setReadOnly(true);
    m_chooseSound = named(new QToolButton, "btnChooseSound", TranslateText(QStringLiteral("Choose a sound file")));
    m_chooseSound->setText(QStringLiteral("..."));
    m_play = named(new QToolButton, "btnPlaySound", TranslateText(QStringLiteral("Play the sound")));
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // A tool button takes the focus by Tab alone by default; with this it takes it by a click too.
    for (QToolButton *button : {m_chooseSound, m_play})
        button->setFocusPolicy(Qt::StrongFocus);
    soundRow->addWidget(m_soundFile, 1);
    soundRow->addWidget(m_chooseSound);
    soundRow->addWidget(m_play);
    page->addLayout(soundRow);

    auto *form = new QFormLayout;
    auto *doubleClick = named(new QComboBox, "cbDCOptions", QString());
    // The position in the list is what gets stored: 0 copies, 1 opens or edits. Reordering the
    // entries would change the meaning of settings already saved.
    doubleClick->addItems(
        {TranslateText(QStringLiteral("Copy to clipboard")), TranslateText(QStringLiteral("Open/Edit content"))});
    form->addRow(captionFor(QStringLiteral("When I doubleclick an item, please: "), doubleClick), doubleClick);
    page->addLayout(form);

    auto *limits = named(new QGroupBox(TranslateText(QStringLiteral("Limits"))), "gbLimits", QString());
    auto *limitsForm = new QFormLayout(limits);
    // The minimum of 0 is needed as a value of its own: the note below tells the user that it
    // means no limit.
    QSpinBox *items = numberField("seLimitItems", QString(), 0, 999999999);
    QSpinBox *kilobytes = numberField("seLimitKB", QString(), 0, 999999999);
    limitsForm->addRow(captionFor(QStringLiteral("Items"), items), items);
    limitsForm->addRow(captionFor(QStringLiteral("KB"), kilobytes), kilobytes);
    auto *limitNote = new QLabel(TranslateText(QStringLiteral(
        "When the limit is reached, oldest items that are not protected will be deleted. KB limit is approximate.")));
    limitNote->setWordWrap(true);
    limitsForm->addRow(limitNote);
    limitsForm->addRow(new QLabel(TranslateText(QStringLiteral("0 means unlimit"))));
    QSpinBox *olderThan = numberField("seOlderThanDays", QString(), 0, 999999999, "days");
    limitsForm->addRow(captionFor(QStringLiteral("Delete items older than:"), olderThan), olderThan);
    // At least one version has to be kept, so 0 is no choice here. The spin box clamps what it is
    // given: a stored 0 shows as 1 and a stored 80 as 50, and saving writes the clamped number.
    QSpinBox *versions = numberField("seFileVersions", QString(), 1, 50);
    limitsForm->addRow(captionFor(QStringLiteral("Versions to keep:"), versions), versions);
    page->addWidget(limits);

    m_aero = named(new QCheckBox(TranslateText(QStringLiteral("Aero effect"))), "cbAero", QString());
    page->addWidget(m_aero);
    auto *lowerForm = new QFormLayout;
    auto *name = named(new QLineEdit, "txtYourName", QString());
    name->setMaxLength(25);
    lowerForm->addRow(captionFor(QStringLiteral("My name is:"), name), name);
    auto *layout = named(new QComboBox, "cbLayout", QString());
    // Stored by position as well: 0 is horizontal, 1 is vertical.
    layout->addItems(
        {TranslateText(QStringLiteral("Horizontal Layout")), TranslateText(QStringLiteral("Vertical Layout"))});
    lowerForm->addRow(captionFor(QStringLiteral("Layout:"), layout), layout);
    page->addLayout(lowerForm);
    page->addStretch(1);

    // The sound field is left out on purpose: its text can be a full path, while the setting holds
    // a bare name, and load has to look for the file first.
    bindings().bind(m_playSound, SettingKeys::PlaySound);
    bindings().bindIndex(doubleClick, SettingKeys::DoubleClickOption);
    bindings().bind(items, SettingKeys::LimitItems);
    bindings().bind(kilobytes, SettingKeys::LimitKB);
    bindings().bind(olderThan, SettingKeys::OlderThanDays);
    bindings().bind(versions, SettingKeys::FileVersionsToKeep);
    bindings().bind(m_aero, SettingKeys::Aero);
    bindings().bind(name, SettingKeys::UserName);
    bindings().bindIndex(layout, SettingKeys::Layout);

    // toggled also fires when code changes the box, so the field follows during load too, but only
    // when the state really changes.
    connect(m_playSound, &QCheckBox::toggled, this, &PersonalizationPage::followPlaySound);
    connect(m_chooseSound, &QToolButton::clicked, this, &PersonalizationPage::chooseSoundFile);
    connect(m_play, &QToolButton::clicked, this, &PersonalizationPage::playSound);
}

void PersonalizationPage::load(const SettingsStore &settings)
{
    // Runs first because it sets the box from PlaySound, which the branch below may switch off
    // again.
    SettingsPage::load(settings);
    const QString soundFile = settings.read(SettingKeys::SoundFile).trimmed();
    // Folder and name are joined without a separator, so the folder must end with one:
    // "/home/me/tucklo/" and "ping.wav" give "/home/me/tucklo/ping.wav".
    if (soundFile.isEmpty() || !QFileInfo(m_settingsFolder + soundFile).isFile()) {
        // With the file gone the box is cleared, and as it is bound, a later save stores PlaySound
        // as off.
        m_playSound->setChecked(false);
        m_soundFile->clear();
        m_play->setEnabled(false);
    } else {
        m_soundFile->setText(soundFile);
        m_play->setEnabled(true);
    }
    // Needed even though toggled is connected: a box that was unchecked and stays so sends no
    // signal, and the field and its button would remain enabled as they were built.
    followPlaySound();
}

QString PersonalizationPage::soundFieldText() const
{
    return m_soundFile->text();
}

bool PersonalizationPage::glassWanted() const
{
    // Gives the state of the box as it is now, whether saved or not.
    return m_aero->isChecked();
}

void PersonalizationPage::followPlaySound()
{
    // The play button is not touched here: it depends on there being a file, so a sound can be
    // tried while the box is off.
    const bool on = m_playSound->isChecked();
    m_soundFile->setEnabled(on);
    m_chooseSound->setEnabled(on);
}

void PersonalizationPage::chooseSoundFile()
{
    const QString path = QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Sound file")), QString(),
                                                      QStringLiteral("MP3 (*.mp3);;WAV (*.wav)"));
    if (path.isEmpty())
        return;
    // The dialog's filter is no guarantee, as a name can be typed in, so type and readability are
    // checked again. A refused file leaves the field as it was.
    const QString refusal = SoundFileChoice::refusal(path);
    if (!refusal.isEmpty()) {
        m_prompter.inform(refusal);
        return;
    }
    // The full path stays in the field until the settings are stored; its "/" is what tells it
    // apart from a bare name in the settings folder.
    m_soundFile->setText(path);
    m_play->setEnabled(QFileInfo(path).isFile());
}

void PersonalizationPage::playSound()
{
    try {
        // playablePath turns a bare name into a path in the settings folder and lets a chosen path
        // through, so a new sound can be heard before it is copied.
        m_sound.PlayCaptureSound(SoundFileChoice::playablePath(m_soundFile->text(), m_settingsFolder));
    } catch (const TuckloError &error) {
        m_prompter.inform(error.message());
    }
}
