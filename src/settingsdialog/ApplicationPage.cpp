/*
 * Builds the settings page for the hot key, date and time formats, start-up, sidebar and
 * confirmations, and moves its values to and from the store. Most controls are bound to a setting
 * key and are loaded and saved by the SettingsPage base. Two are handled by hand: the hot key,
 * because three lists make up one setting, and the log-in box, whose state is the autostart entry
 * and not the store. load() records that state, and applyStartAtLogIn() later acts on the
 * difference, separately from save().
 */
#include "ApplicationPage.h"

#include "common/Translate.h"
#include "settings/DesktopShortcut.h"
#include "settings/SettingsStore.h"
#include "settings/StartWithWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

QCheckBox *checkBox(const char *objectName, const char *caption)
{
    // The caption is both the English text and the look-up text for TranslateText(), and it is
    // read as Latin-1, so it must hold no characters beyond that.
    return named(new QCheckBox(TranslateText(QLatin1String(caption))), objectName, QString());
}

QComboBox *fixedList(const char *objectName, const QString &accessibleName, const QStringList &entries)
{
    auto *list = named(new QComboBox, objectName, accessibleName);
    list->addItems(entries);
    return list;
}

} // namespace

ApplicationPage::ApplicationPage(const QString &programPath, Prompter &prompter, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Application")), parent), m_programPath(programPath),
      m_prompter(prompter)
{
    // Widgets below are made without a parent; placing them in layouts under this page gives them
    // one, so they are deleted along with it.
    auto *page = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    // The three hot key lists are kept as members because load(), save() and the change handler
    // all work on them together. Both modifier lists offer the same entries, so equal choices are
    // possible until applyRules() has looked at them.
    m_firstModifier =
        fixedList("cbHK1", TranslateText(QStringLiteral("Hot key, first modifier")), HotKeyFields::modifierEntries());
    m_secondModifier =
        fixedList("cbHK2", TranslateText(QStringLiteral("Hot key, second modifier")), HotKeyFields::modifierEntries());
    m_key = fixedList("cbHK3", TranslateText(QStringLiteral("Hot key, key")), HotKeyFields::keyEntries());
    auto *hotKeyRow = new QHBoxLayout;
    for (QComboBox *list : {m_firstModifier, m_secondModifier, m_key}) {
        // Gives the three lists a common minimum width, whatever their entries.
        list->setMinimumContentsLength(6);
        hotKeyRow->addWidget(list);
    }
    hotKeyRow->addStretch(1);
    auto *hotKeyCaption = new QLabel(TranslateText(QStringLiteral("Define a hot key:")));
    // The row is a layout, not a widget, so the form cannot link the caption to a field by itself.
    hotKeyCaption->setBuddy(m_firstModifier);
    form->addRow(hotKeyCaption, hotKeyRow);

    auto *hotKeyShows = named(new QGroupBox(TranslateText(QStringLiteral("Hotkey will show"))), "gbHotkey", QString());
    auto *shows = new QGridLayout(hotKeyShows);
    QCheckBox *lastUsed = checkBox("cbLastUsed", "Last used");
    // The counts have no visible caption of their own, hence the accessible names. Each can be set
    // from 1 to 25.
    QSpinBox *lastUsedCount = numberField("seLastUsedCount", TranslateText(QStringLiteral("Last used count")), 1, 25);
    QCheckBox *mostUsed = checkBox("cbMostUsed", "Most used");
    QSpinBox *mostUsedCount = numberField("seMostUsedCount", TranslateText(QStringLiteral("Most used count")), 1, 25);
    QCheckBox *favorites = checkBox("cbFavorites", "Favorites");
    shows->addWidget(lastUsed, 0, 0);
    shows->addWidget(lastUsedCount, 0, 1);
    shows->addWidget(mostUsed, 1, 0);
    shows->addWidget(mostUsedCount, 1, 1);
    shows->addWidget(favorites, 2, 0);
    // The empty third column takes the spare width, which keeps each count next to its box.
    shows->setColumnStretch(2, 1);
    form->addRow(hotKeyShows);

    // The format entries are not translated: dateFormat() and timeFormat() hand out the shown text
    // as it is, so translating an entry would change what callers receive.
    m_dateFormat =
        fixedList("cbDateFormat", TranslateText(QStringLiteral("Date format")),
                  {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy-mm-dd")});
    m_timeFormat = fixedList("cbTimeFormat", TranslateText(QStringLiteral("Time format")),
                             {QStringLiteral("hh:nn"), QStringLiteral("h:nn ampm")});
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_dateFormat);
    formatRow->addWidget(m_timeFormat);
    formatRow->addStretch(1);
    auto *formatCaption = new QLabel(TranslateText(QStringLiteral("Date/Time format:")));
    formatCaption->setBuddy(m_dateFormat);
    form->addRow(formatCaption, formatRow);
    page->addLayout(form);

    QCheckBox *wizard = checkBox("cbWizard", "I want to start with a wizard");
    QCheckBox *startMinimized = checkBox("cbStartMinimize", "I want the application to start minimize");
    QCheckBox *confirmExit = checkBox("cbConfirmExit", "I want to confirm the closing of the application");
    QCheckBox *sidebar = checkBox("cbShowSideBar", "I want the sidebar to be available");
    QCheckBox *minimizeX = checkBox("cbMinimizeX", "When I press X, I want the application to minimize");
    // Kept as a member and left out of the bindings below, since load() and applyStartAtLogIn()
    // deal with it.
    m_startAtLogIn = checkBox("cbStartup", "I want the application to start when I log in");
    for (QCheckBox *box : {wizard, startMinimized, confirmExit, sidebar, minimizeX, m_startAtLogIn})
        page->addWidget(box);

    // A second form is needed because the first is already placed above the check boxes, and this
    // row belongs beneath them.
    auto *sidebarForm = new QFormLayout;
    QSpinBox *transparency = numberField("seSidebarTransparency", QString(), 0, 255);
    sidebarForm->addRow(captionFor(QStringLiteral("Sidebar transparency:"), transparency), transparency);
    page->addLayout(sidebarForm);
    QCheckBox *sidebarIcons = checkBox("cbShowIconsInSidebar", "Show icons in Sidebar");
    page->addWidget(sidebarIcons);

    auto *shortcut = named(new QPushButton(TranslateText(QStringLiteral("Create Desktop shortcut"))),
                           "lnkDesktopShortcut", QString());
    // It reads as a link: an action done at once, not a setting.
    shortcut->setFlat(true);
    shortcut->setCursor(Qt::PointingHandCursor);
    // palette(link) takes the link colour from the current theme instead of fixing one.
    shortcut->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none;"
                       " padding: 2px 0px; text-align: left; }"));
    // Without the alignment the button would stretch across the page, and clicks far from its text
    // would count.
    page->addWidget(shortcut, 0, Qt::AlignLeft);
    QCheckBox *taskbar = checkBox("cbTaskbarEntry", "Show Taskbar entry");
    QCheckBox *progress = checkBox("cbShowProgressPopup", "Show progress popup");
    QCheckBox *confirmDelete = checkBox("cbConfirmDelete", "Confirm delete");
    for (QCheckBox *box : {taskbar, progress, confirmDelete})
        page->addWidget(box);
    // Takes up the spare height, so the controls stay together at the top.
    page->addStretch(1);

    // Each binding ties one control to one setting key, and SettingsPage::load() and save() work
    // through them. A new plain setting needs its control placed above and a line here; without
    // the line it would be shown but neither loaded nor saved.
    bindings().bind(lastUsed, SettingKeys::LastUsed);
    bindings().bind(lastUsedCount, SettingKeys::LastUsedCount);
    bindings().bind(mostUsed, SettingKeys::MostUsed);
    bindings().bind(mostUsedCount, SettingKeys::MostUsedCount);
    bindings().bind(favorites, SettingKeys::Favorites);
    bindings().bindText(m_dateFormat, SettingKeys::DateFormat);
    bindings().bindText(m_timeFormat, SettingKeys::TimeFormat);
    bindings().bind(wizard, SettingKeys::StartWizard);
    bindings().bind(startMinimized, SettingKeys::StartMinimize);
    bindings().bind(confirmExit, SettingKeys::ConfirmExit);
    bindings().bind(sidebar, SettingKeys::ShowSidebar);
    bindings().bind(minimizeX, SettingKeys::MinimizeX);
    bindings().bind(transparency, SettingKeys::SidebarTransparency);
    bindings().bind(sidebarIcons, SettingKeys::SidebarShowIcons);
    bindings().bind(taskbar, SettingKeys::ShowTaskbarEntry);
    bindings().bind(progress, SettingKeys::ShowProgressPopup);
    bindings().bind(confirmDelete, SettingKeys::ConfirmDelete);

    // Connected only after all three lists are filled and assigned. Filling an empty combo box
    // selects its first entry and emits currentIndexChanged, so an earlier connection would run
    // the handler while some list members were not yet set.
    connect(m_firstModifier, &QComboBox::currentIndexChanged, this,
            [this] { onHotKeyListChanged(HotKeyFields::Field::First); });
    connect(m_secondModifier, &QComboBox::currentIndexChanged, this,
            [this] { onHotKeyListChanged(HotKeyFields::Field::Second); });
    connect(m_key, &QComboBox::currentIndexChanged, this, [this] { onHotKeyListChanged(HotKeyFields::Field::Key); });
    // Acts on the click itself and does not wait for the dialog's settings to be saved.
    connect(shortcut, &QPushButton::clicked, this, [this] { CreateDesktopShortcut(m_programPath); });
}

void ApplicationPage::load(const SettingsStore &settings)
{
    // The base fills the bound controls; the rest of the method covers the two it does not know.
    SettingsPage::load(settings);
    showHotKey(HotKeyFields::fromSetting(settings.read(SettingKeys::HotKey)));
    // Filling the lists is no change by the user, so the mark starts clear after each load.
    m_hotKeyChanged = false;
    // Asks whether the autostart entry names this very program path. The answer is kept beside the
    // box as the state that applyStartAtLogIn() compares with.
    m_startsAtLogIn = StartWithWindows(false, true, m_programPath, m_prompter);
    m_startAtLogIn->setChecked(m_startsAtLogIn);
}

void ApplicationPage::save(SettingsStore &settings)
{
    SettingsPage::save(settings);
    // Written on every save, whether or not the hot key was changed. The log-in box is not saved
    // here, as it has no key in the store.
    settings.write(SettingKeys::HotKey, shownHotKey().setting());
}

// Needs load() to have run first, since it compares the box with what load() found. The result is
// not used, because StartWithWindows() itself tells the user of a failed change through
// m_prompter.
void ApplicationPage::applyStartAtLogIn()
{
    // Left alone unless the user changed the box: an entry that starts another copy of the
    // program (the box then shows unticked) stays.
    if (m_startAtLogIn->isChecked() != m_startsAtLogIn)
        StartWithWindows(m_startAtLogIn->isChecked(), false, m_programPath, m_prompter);
}

QString ApplicationPage::dateFormat() const
{
    return m_dateFormat->currentText();
}

QString ApplicationPage::timeFormat() const
{
    return m_timeFormat->currentText();
}

HotKeyFields ApplicationPage::shownHotKey() const
{
    // A list with no selection gives an empty string for its field.
    return {m_firstModifier->currentText(), m_secondModifier->currentText(), m_key->currentText()};
}

void ApplicationPage::showHotKey(const HotKeyFields &fields)
{
    // setCurrentIndex() emits currentIndexChanged before it returns. Without this flag the handler
    // would apply the rules after the first list was set, while the other two still showed old
    // values, and would call back into this method.
    m_showingHotKey = true;
    // findText() gives -1 for a text that is not in the list, which leaves that list with nothing
    // selected.
    m_firstModifier->setCurrentIndex(m_firstModifier->findText(fields.first));
    m_secondModifier->setCurrentIndex(m_secondModifier->findText(fields.second));
    m_key->setCurrentIndex(m_key->findText(fields.key));
    m_showingHotKey = false;
}

void ApplicationPage::onHotKeyListChanged(HotKeyFields::Field changed)
{
    // The change came from showHotKey(), whose fields are already settled.
    if (m_showingHotKey)
        return;
    // Past the guard, the change was not made by showHotKey(), so the hot key counts as changed
    // even if the rules then alter the choice.
    m_hotKeyChanged = true;
    HotKeyFields fields = shownHotKey();
    // The rules are told which list moved and may adjust the fields, so the result is put back
    // into all three lists. The flag in showHotKey() keeps this to one pass for each change.
    fields.applyRules(changed);
    showHotKey(fields);
}
