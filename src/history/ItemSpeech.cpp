/*
 * Picks the words a screen reader hears for an item's kind and for a table cell, replacing icons
 * by words and passing other cells' texts through SpokenText.
 */
#include "ItemSpeech.h"

#include "common/SpokenText.h"
#include "common/Translate.h"

namespace {
constexpr qint32 ReminderIsSet = 4;
} // namespace

namespace ItemSpeech {

QString kindName(qint32 contentType, const QString &caption)
{
    const char *kind = "File";
    switch (contentType) {
    case ctText:
        kind = "Text";
        break;
    case ctFolder:
        kind = "Folder";
        break;
    case ctPicture:
        kind = "Picture";
        break;
    case ctLink:
        kind = "Link";
        break;
    case ctHTML:
        kind = "HTML";
        break;
    case ctRichText:
        kind = "Rich Text";
        break;
    default:
        // Both tests must hold for "Picture": a code that isFileLike rejects stays "File" whatever
        // the caption.
        kind = isFileLike(contentType) && hasPictureExtension(caption) ? "Picture" : "File";
        break;
    }
    return TranslateText(QLatin1String(kind));
}

QString cellText(const ItemRecord &record, int column, const QString &displayText)
{
    switch (column) {
    case colProtected:
        return record.isProtected ? TranslateText(QStringLiteral("Protected")) : QString();
    case colFavorite:
        return record.favorite ? TranslateText(QStringLiteral("Favorite")) : QString();
    case colWithReminder:
        // Only this one value speaks; a record with another reminder value gives an empty text.
        return record.withReminder == ReminderIsSet ? TranslateText(QStringLiteral("Reminder")) : QString();
    case colContentType:
        // The caption goes along because kindName may need its extension.
        return kindName(record.contentType, record.caption);
    default:
        return SpokenText(displayText);
    }
}

} // namespace ItemSpeech
