// Treats the input as a stored settings file: unscrambles, decodes and parses it, then
// checks that what the store writes back reads back the same, byte for byte.
#include "common/CommaText.h"
#include "common/Crypt.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void exerciseReads(const SettingsStore &store)
{
    for (const QString &section : store.sectionNames()) {
        QSet<QString> seen;
        for (const auto &[key, value] : store.entries(section)) {
            // A key that appears again answers with its first line.
            if (!seen.contains(key.toCaseFolded()))
                require(store.readString(section, key, QStringLiteral("-")) == value);
            seen.insert(key.toCaseFolded());
            store.readInteger(section, key, 0);
            store.readBool(section, key, false);
            const QStringList items = CommaText::split(value);
            require(CommaText::split(CommaText::join(items)) == items);
            const QStringList ticked = TickedCaptions::tickedItems(value);
            require(TickedCaptions::tickedItems(TickedCaptions::text(ticked)) == ticked);
        }
    }
}

void checkStoredFile(const QByteArray &stored)
{
    SettingsStore store;
    store.replaceContents(settingsLinesFromStoredBytes(stored));
    exerciseReads(store);

    const QStringList dumped = store.dumpContents();
    const QStringList reread = settingsLinesFromStoredBytes(storedSettingsBytes(dumped));
    require(reread == dumped);

    SettingsStore again;
    again.replaceContents(reread);
    require(again.dumpContents() == dumped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkStoredFile(input);
    // The same bytes once more as the unscrambled text, so that mutations reach the
    // decoder and the parser directly instead of through the scrambler's feedback.
    checkStoredFile(scrambled(input));
    return 0;
}
