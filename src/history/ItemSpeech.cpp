#include "ItemSpeech.h"

#include "common/Translate.h"

namespace {
constexpr qint32 ReminderIsSet = 4;
const QChar Ellipsis(0x2026);
} // namespace

namespace ItemSpeech {

QString bounded(const QString &text)
{
    // One more character than kept tells whether anything was cut; blanks collapse, so a
    // little more is read to keep MaxLength characters after collapsing.
    const QString head = QStringView(text).left(2 * MaxLength + 1).toString().simplified();
    if (head.size() <= MaxLength && text.size() <= 2 * MaxLength + 1)
        return head;
    return head.left(MaxLength).trimmed() + Ellipsis;
}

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
        return record.withReminder == ReminderIsSet ? TranslateText(QStringLiteral("Reminder")) : QString();
    case colContentType:
        return kindName(record.contentType, record.caption);
    default:
        return bounded(displayText);
    }
}

} // namespace ItemSpeech
