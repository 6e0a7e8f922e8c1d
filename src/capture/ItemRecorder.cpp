#include "ItemRecorder.h"

#include "CaptureViews.h"
#include "Recognition.h"
#include "SourceApplication.h"
#include "common/DateTimeNumber.h"
#include "common/FileSizes.h"
#include "platform/Clock.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"
#include "store/RetentionLimits.h"

#include "platform/SourceApplications.h"

#include <optional>

namespace {

// The answers of the desktop, each asked once.
class HeldSources final : public SourceApplications
{
public:
    explicit HeldSources(SourceApplications &desktop) : m_desktop(desktop) {}

    QString clipboardOwnerExecutable() override
    {
        return held(m_owner, [this] { return m_desktop.clipboardOwnerExecutable(); });
    }
    QString foregroundWindowCaption() override
    {
        return held(m_caption, [this] { return m_desktop.foregroundWindowCaption(); });
    }
    QString foregroundApplicationExecutable() override
    {
        return held(m_application, [this] { return m_desktop.foregroundApplicationExecutable(); });
    }
    QStringList runningProcesses() override { return m_desktop.runningProcesses(); }

private:
    template <typename Ask>
    static QString held(std::optional<QString> &answer, Ask ask)
    {
        if (!answer)
            answer = ask();
        return *answer;
    }

    SourceApplications &m_desktop;
    std::optional<QString> m_owner, m_caption, m_application;
};

// What a new row says about its content, by content type.
struct Description
{
    QString caption;
    QString copiedFrom;
    double itemSize = 0;
};

// Length of the lines joined with CR LF after every line, in kilobytes.
double textSizeKB(const QStringList &lines)
{
    return JoinLinesCrLf(lines).size() / 1024.0;
}

QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder part with its trailing "/"; empty for a bare name.
QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

class Describer
{
public:
    Describer(CaptureContext &context, SourceApplications &sources) : m_context(context), m_sources(sources) {}

    // Nothing when the content gives no caption: no row is appended then.
    std::optional<Description> describe(const QStringList &lines, qint32 contentType, const QString &content,
                                        const QString &captionOrPath) const
    {
        switch (contentType) {
        case ctText:
        case ctLink:
            return Description{lines.first(), foregroundCaption(), CrLfJoinedLength(content) / 1024.0};
        case ctHTML:
            return describeHtml(lines);
        case ctRichText:
            return describeRichText(lines, content, captionOrPath);
        default:
            return describeStoredCopy(lines.first(), contentType, captionOrPath);
        }
    }

private:
    QString foregroundCaption() const { return ForegroundWindowCaption(m_sources); }

    std::optional<Description> describeHtml(const QStringList &lines) const
    {
        const QString caption = HtmlCaption(lines);
        if (caption.isEmpty())
            return std::nullopt;
        QString source = HtmlSourceUrl(lines);
        if (source.isEmpty())
            source = foregroundCaption();
        return Description{caption, source, textSizeKB(lines)};
    }

    std::optional<Description> describeRichText(const QStringList &lines, const QString &content,
                                                const QString &caption) const
    {
        const QString shown = caption.isEmpty() ? RichTextCaption(content) : caption;
        if (shown.isEmpty())
            return std::nullopt;
        return Description{shown, foregroundCaption(), textSizeKB(lines)};
    }

    // A file, folder or picture: the first line is its path, or for a picture taken from
    // the clipboard the bare name of its stored copy.
    std::optional<Description> describeStoredCopy(const QString &firstLine, qint32 contentType,
                                                  const QString &path) const
    {
        const QString name = fileNamePart(firstLine);
        // The caption names the stored copy; a name that could leave the data folder
        // would give an item whose files can never be removed.
        if (!isSafeStoredName(name))
            return std::nullopt;
        QString measured = path.isEmpty() ? firstLine : path;
        if (folderPart(measured).isEmpty())
            measured.prepend(m_context.folders.dataFolder);
        const QString source = folderPart(firstLine);
        const qint64 sizeKB = contentType == ctFolder ? FolderSizeKB(measured, 0) : FileSizeKB(measured);
        return Description{name, source.isEmpty() ? foregroundCaption() : source, double(sizeKB)};
    }

    CaptureContext &m_context;
    SourceApplications &m_sources;
};

} // namespace

ItemRecorder::ItemRecorder(CaptureContext &context) : m_context(context) {}

ItemRecorder::~ItemRecorder() = default;

void ItemRecorder::holdSources()
{
    m_heldSources = std::make_unique<HeldSources>(m_context.sources);
}

void ItemRecorder::releaseSources()
{
    m_heldSources.reset();
}

SourceApplications &ItemRecorder::sources() const
{
    return m_heldSources ? *m_heldSources : m_context.sources;
}

qint64 ItemRecorder::RecordItem(const QString &content, qint32 contentType, const QString &captionOrPath, bool refresh)
{
    SettingsStore &settings = m_context.settings;
    const QString application = ClipboardOwnerApp(sources());
    if (!IsAppAllowed(application, settings.read(SettingKeys::AppsNotToStore)))
        return 0;

    CheckLimits(m_context.table, {m_context.folders.dataFolder, settings.read(SettingKeys::ZipFolder)},
                settings.read(SettingKeys::LimitItems), settings.read(SettingKeys::LimitKB), m_context.notices);

    qint64 id = 0;
    try {
        // A text needs only its first line; a very large one is not split into all of them.
        const bool plainText = contentType == ctText || contentType == ctLink;
        const QStringList lines = plainText ? QStringList{FirstLine(content)} : SplitLines(content);
        const QString firstLine = lines.value(0);
        std::optional<Description> description;
        if (!TrimBlanksAndControls(firstLine).isEmpty())
            description = Describer(m_context, sources()).describe(lines, contentType, content, captionOrPath);
        if (description) {
            ItemRecord row;
            row.lastUsed = DateTimeNumber::fromDateTime(m_context.clock.now());
            row.theContent = content;
            row.caption = description->caption; // the table cuts it to its column size
            row.copiedFrom = description->copiedFrom;
            row.itemSize = description->itemSize;
            row.applicationName = application;
            row.contentType = contentType;
            id = m_context.table.append(std::move(row));
        }
    } catch (...) {
        m_context.views.refreshAfterRecord(false);
        throw;
    }
    m_context.views.refreshAfterRecord(refresh);
    m_context.icons.FillPictureColumns();
    return id;
}

qint64 ItemRecorder::FindDuplicateContent(const QString &text) const
{
    const QList<qint64> ids = m_context.table.findByContent(text);
    return ids.isEmpty() ? 0 : ids.first(); // the first in append order, as a scan finds it
}
