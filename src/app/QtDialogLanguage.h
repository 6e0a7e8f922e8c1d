#pragma once

#include <QString>

// Qt's own texts (file dialogs, standard buttons, context menus of text fields) follow the
// chosen language where Qt's translations for it are installed; "English" or a language Qt
// has none for leaves them English.
void followLanguageInQtDialogs(const QString &language);
