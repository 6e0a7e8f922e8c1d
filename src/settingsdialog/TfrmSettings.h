#pragma once

#include "SettingsDialogContext.h"

#include <QDialog>

#include <vector>

class ApplicationPage;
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
    bool changedWorkingFolder() const { return false; } // switching folders is not offered yet
    QString dateFormat() const;
    QString timeFormat() const;

    // The page shown; its navigation entry is selected.
    void showPage(int index);
    SourcesPage &sourcesPage() const { return *m_sources; }

public slots:
    void accept() override;

private:
    void addPage(SettingsPage *page, const QIcon &icon);
    // OK's writes; throws TuckloError when one of them fails.
    void writeSettings();

    SettingsDialogContext m_context;
    QListWidget *m_navigation;
    QStackedWidget *m_pages;
    QLabel *m_heading;
    std::vector<SettingsPage *> m_allPages;
    PersonalizationPage *m_personalization = nullptr;
    ApplicationPage *m_application = nullptr;
    SourcesPage *m_sources = nullptr;
};
