/*
 * Saves the table view's column layout or resets it to the designed one, on the two menu actions.
 * Both paths end in store(), which turns a failed write into a message to the user and a false
 * result.
 */
#include "TableLayoutCommands.h"

#include "window/NavigationActions.h"
#include "window/TopStrip.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "store/GridLayoutFile.h"

#include <QAction>

TableLayoutCommands::TableLayoutCommands(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
    // Uses m_parts, since parts has been moved from by now.
    connect(m_parts.navigation.saveLayout, &QAction::triggered, this, &TableLayoutCommands::SaveLayout);
    connect(m_parts.navigation.defaultLayout, &QAction::triggered, this, &TableLayoutCommands::DefaultLayout);
}

void TableLayoutCommands::SaveLayout()
{
    if (m_parts.views.shownView() != ItemViews::View::Table)
        return;
    // The status is set only after a successful write; store() has already reported a failure.
    if (store(m_parts.views.tableLayout()))
        m_parts.topStrip.setStatus(TranslateText(QStringLiteral("Data layout was saved")));
}

void TableLayoutCommands::DefaultLayout()
{
    if (m_parts.views.shownView() != ItemViews::View::Table)
        return;
    // The table changes first, so the designed layout shows even when it cannot be written.
    m_parts.views.applyTableLayout(m_parts.designedLayout);
    store(m_parts.designedLayout);
}

bool TableLayoutCommands::store(const QByteArray &layout)
{
    // The layout is only a view preference: a file that cannot be written is reported and
    // the table stays as it is.
    try {
        SaveGridLayout(m_parts.settingsFolder(), layout);
        return true;
    } catch (const TuckloError &error) {
        m_parts.prompter.inform(TranslateText(QStringLiteral("The data layout could not be saved."))
                                + QStringLiteral("\r\n") + error.message());
        return false;
    }
}
