#pragma once

#include "SettingsDialogContext.h"

#include <QDialog>

#include <vector>

class ApplicationPage;
class DataFoldersPage;
class PersonalizationPage;
class QIcon;
class QLabel;
class QListWidget;
class QStackedWidget;
class SettingsPage;
class SourcesPage;

// The settings dialog: a page per category, loaded from the settings store when the
// dialog is made and written back in one pass on OK. Cancel writes nothing.
class TfrmSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSettings(const SettingsDialogContext &context, QWidget *parent = nullptr);

    // What the main window applies after an OK.
    bool changeHotKey() const;
    bool changedWorkingFolder() const;
    QString dateFormat() const;
    QString timeFormat() const;

    // The page shown; its navigation entry is selected.
    void showPage(int index);
    SourcesPage &sourcesPage() const { return *m_sources; }
    // One page alone, without the navigation, for a window that sends the user to it.
    enum class Page { Email, Sources };
    void showPageAlone(Page page);

public slots:
    void accept() override;

private:
    void addPage(SettingsPage *page, const QIcon &icon);
    // OK's writes; throws TuckloError when one of them fails.
    void writeSettings();
    // The conversion of the stored copies when the zip box changed, or when the last one
    // did not finish. False when it was cancelled or stopped at a failure: the dialog then
    // stays open, and OK tries again.
    bool convertStoredCopiesWhenAsked();

    SettingsDialogContext m_context;
    QLabel *m_categories;
    QListWidget *m_navigation;
    QStackedWidget *m_pages;
    QLabel *m_heading;
    std::vector<SettingsPage *> m_allPages;
    PersonalizationPage *m_personalization = nullptr;
    ApplicationPage *m_application = nullptr;
    DataFoldersPage *m_dataFolders = nullptr;
    bool m_currentlyZipped = false; // the zip setting the stored copies were last converted to
    SourcesPage *m_sources = nullptr;
};
