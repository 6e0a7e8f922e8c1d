#pragma once

#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QTemporaryDir>

// The item table, the item model over it and the search filter over that, as every
// history benchmark needs them.
struct ItemModelParts
{
    ItemModelParts() { search.setSourceModel(&model); }

    QTemporaryDir dir;
    FakeFileTypeIcons fileTypeIcons;
    ItemIcons icons{dir.filePath(QStringLiteral("Icons.stm")), fileTypeIcons};
    SettingsStore settings;
    ItemTable table;
    ItemModel model{table, icons, settings};
    ItemFilterModel search;
};
