#pragma once

#include <QObject>

class ItemDeleter;
class ItemViews;
class Prompter;
class SettingsStore;

// "Delete Selected" (the navigation entry, the item menu and the Delete key): deletes the
// selected items of the shown view with their stored copies, after the question when the
// user wants one. Protected items and group rows are only deselected.
class DeleteSelected : public QObject
{
    Q_OBJECT

public:
    DeleteSelected(ItemViews &views, ItemDeleter &deleter, SettingsStore &settings, Prompter &prompter,
                   QObject *parent = nullptr);

    void run();

    // The question asked before deleting.
    static QString question();

private:
    ItemViews &m_views;
    ItemDeleter &m_deleter;
    SettingsStore &m_settings;
    Prompter &m_prompter;
};
