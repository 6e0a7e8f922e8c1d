/*
 * Finds the name of the application a clipboard content comes from and tests names against the
 * exclusion list. For a test, each list entry is cut down to its file-name part and compiled with
 * PCRE2 into a pattern, and the compiled list is kept for the next call. An error in an entry is
 * stored with its pattern and thrown only when matching reaches that entry, so an earlier entry
 * that matches settles the answer first.
 */
#include "SourceApplication.h"

#include "common/TuckloError.h"
#include "platform/SourceApplications.h"

#include <QCoreApplication>
#include <QFileInfo>

// Must come before the PCRE2 header: it selects the 16-bit functions, which take the UTF-16 units
// of a QString without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <vector>

namespace {

bool isBlankOrControl(QChar c)
{
    // Covers the space, tabs, line breaks and the other control characters below it; a no-break
    // space (U+00A0) is kept.
    return c.unicode() <= 0x20;
}

QString trimmedOfBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The text after the entry's last path or drive delimiter, of either system.
QString fileNamePart(const QString &entry)
{
    // Without a delimiter this stays -1 and the whole entry is returned. In "C:\Apps\note.exe" the
    // last delimiter is at 7, so the name starts at 8.
    qsizetype last = -1;
    for (const QChar delimiter : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        last = std::max(last, entry.lastIndexOf(delimiter));
    return entry.mid(last + 1);
}

QString pcreErrorText(int errorCode)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(errorCode, buffer, std::size(buffer));
    // A negative length means that PCRE2 had no text for the code or that it did not fit; the bare
    // number is shown instead.
    return length < 0 ? QString::number(errorCode)
                      : QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

// One entry of the exclusion list, compiled once. An entry that does not compile keeps
// its error until it is reached while matching.
class ExclusionPattern
{
public:
    explicit ExclusionPattern(const QString &entry) : m_entry(entry)
    {
        const QString pattern = fileNamePart(entry);
        // A folder path alone ("/usr/bin/") leaves no name; as an empty pattern it would
        // exclude every application.
        m_passedOver = trimmedOfBlanksAndControls(pattern).isEmpty();
        if (m_passedOver)
            return;
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // The length is passed in UTF-16 units. PCRE2_MATCH_INVALID_UTF lets a name with an
        // unpaired surrogate be searched instead of failing the match.
        m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                                   PCRE2_UTF | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF, &errorCode, &errorOffset,
                                   nullptr));
        if (!m_code) {
            // PCRE2 counts the offset from 0, the message from 1.
            m_error = QStringLiteral("%1 (at character %2)").arg(pcreErrorText(errorCode)).arg(errorOffset + 1);
            return;
        }
        m_matchData.reset(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
    }

    // Whether the pattern occurs anywhere in the name; throws for an invalid pattern.
    bool occursIn(const QString &name) const
    {
        // Has to be tested first: a passed-over entry has no compiled code either and would be
        // reported as invalid below.
        if (m_passedOver)
            return false;
        if (!m_code) {
            throw TuckloError(QStringLiteral("The application exclusion \"%1\" is not a valid regular expression: %2")
                                  .arg(m_entry, m_error));
        }
        const int result = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(name.utf16()), name.size(), 0, 0,
                                       m_matchData.get(), nullptr);
        // No match is a negative result too, so it is sorted out before the real errors, such as
        // an exceeded match limit.
        if (result == PCRE2_ERROR_NOMATCH)
            return false;
        if (result < 0) {
            throw TuckloError(QStringLiteral("The application exclusion \"%1\" could not be matched: %2")
                                  .arg(m_entry, pcreErrorText(result)));
        }
        return true;
    }

private:
    struct CodeDeleter
    {
        void operator()(pcre2_code *code) const { pcre2_code_free(code); }
    };
    struct MatchDataDeleter
    {
        void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
    };

    QString m_entry;
    bool m_passedOver = false;
    QString m_error;
    // Null for an entry that was passed over or did not compile; m_passedOver tells the two apart,
    // and m_error is filled only in the second case.
    std::unique_ptr<pcre2_code, CodeDeleter> m_code;
    // Sized for the pattern and written by each match, even though occursIn is const. One pattern
    // must therefore not be matched by two threads at once.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> m_matchData;
};

// The exclusion list last asked for, compiled; a capture with an unchanged setting
// compiles nothing.
const std::vector<ExclusionPattern> &compiledExclusions(const QStringList &entries)
{
    struct Cache
    {
        QStringList entries;
        std::vector<ExclusionPattern> patterns;
    };
    // Each thread has its own cache, which keeps the match data from being shared. The returned
    // reference holds until the same thread asks for a different list.
    thread_local Cache cache;
    if (cache.entries != entries) {
        // Built aside and moved in when complete, so an exception on the way leaves the cached
        // patterns together with the entries they belong to.
        std::vector<ExclusionPattern> patterns;
        patterns.reserve(entries.size());
        for (const QString &entry : entries)
            patterns.emplace_back(entry);
        cache.patterns = std::move(patterns);
        cache.entries = entries;
    }
    return cache.patterns;
}

} // namespace

QString ClipboardOwnerApp(SourceApplications &sources)
{
    if (QString owner = sources.clipboardOwnerExecutable(); !owner.isEmpty())
        return owner;
    if (QString foreground = sources.foregroundApplicationExecutable(); !foreground.isEmpty())
        return foreground;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString ForegroundWindowCaption(SourceApplications &sources)
{
    return trimmedOfBlanksAndControls(sources.foregroundWindowCaption());
}

bool IsAppAllowed(const QString &applicationName, const QStringList &appsNotToStore)
{
    // An empty list allows every application. With the entries "foo" and "(", the name "foobar" is
    // refused by the first, while "bar" gets as far as the second and throws.
    for (const ExclusionPattern &pattern : compiledExclusions(appsNotToStore)) {
        if (pattern.occursIn(applicationName))
            return false;
    }
    return true;
}
