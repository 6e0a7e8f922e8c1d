#pragma once

#include "history/ItemViews.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class Prompter;
class TopStrip;
struct NavigationActions;

// "Save Layout" and "Default Layout" of the "Views" group. Both act on the table view
// only and are enabled while it is shown: "Save Layout" keeps its layout in
// "DataLayout.stm" and says so in the status label; "Default Layout" brings back the
// layout as designed and keeps that instead.
class TableLayoutCommands : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        const NavigationActions &navigation;
        ItemViews &views;
        TopStrip &topStrip;
        Prompter &prompter;
        std::function<QString()> settingsFolder;
        const QByteArray &designedLayout; // taken when the window was made, before any saved layout
    };

    explicit TableLayoutCommands(Parts parts, QObject *parent = nullptr);

    void SaveLayout();
    void DefaultLayout();

private:
    bool store(const QByteArray &layout);

    Parts m_parts;
};
