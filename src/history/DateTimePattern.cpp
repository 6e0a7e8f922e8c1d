/*
 * Translates a display format into a Qt pattern in one pass from left to right. At each position
 * the scan tries quoted text first, then the am/pm forms, then a run of one letter, and hands the
 * result to a PatternWriter either as a specifier or as literal characters. The writer opens and
 * closes the quotes, so the scan doesn't track them. The scan itself remembers whether the last
 * date or time field was an hour, which decides what "m" means. "dd/mm/yyyy" becomes
 * dd'/'MM'/'yyyy.
 */
#include "DateTimePattern.h"

namespace DateTimePattern {
namespace {

// Collects the output, keeping runs of literal text inside one pair of quotes.
class PatternWriter
{
public:
    void specifier(const QString &qtSpecifier)
    {
        closeLiteral();
        m_out += qtSpecifier;
    }
    void literal(QChar c)
    {
        // The quote stays open until a specifier or the end, because two quoted runs side by side
        // would put '' between them, which Qt reads as an apostrophe.
        if (!m_inLiteral) {
            m_out += QLatin1Char('\'');
            m_inLiteral = true;
        }
        if (c == QLatin1Char('\''))
            m_out += QLatin1String("''");
        else
            m_out += c;
    }
    QString finish()
    {
        closeLiteral();
        return m_out;
    }

private:
    void closeLiteral()
    {
        if (m_inLiteral)
            m_out += QLatin1Char('\'');
        m_inLiteral = false;
    }

    QString m_out;
    bool m_inLiteral = false;
};

int runLength(const QString &text, qsizetype at, QChar lower)
{
    // Is at least 1 when `lower` comes from the character at `at`, so the scan moves on with every
    // run.
    int n = 0;
    while (at + n < text.size() && text[at + n].toLower() == lower)
        ++n;
    return n;
}

bool startsWithAt(const QString &text, qsizetype at, QLatin1String word)
{
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString fromDisplayFormat(const QString &format)
{
    PatternWriter out;
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Without a closing quote the rest of the format is literal; i then ends up past the
            // end and the loop stops.
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = format.size();
            for (qsizetype k = i + 1; k < end; ++k)
                out.literal(format[k]);
            i = end + 1;
            continue;
        }
        // Must come before the runs of letters, or the "m" of "am/pm" would be taken for a month
        // or a minute.
        if (startsWithAt(format, i, QLatin1String("am/pm")) || startsWithAt(format, i, QLatin1String("ampm"))) {
            out.specifier(QStringLiteral("AP"));
            i += startsWithAt(format, i, QLatin1String("ampm")) ? 4 : 5;
            continue;
        }
        if (startsWithAt(format, i, QLatin1String("a/p"))) {
            out.specifier(QStringLiteral("ap"));
            i += 3;
            continue;
        }
        const int run = runLength(format, i, lower);
        if (lower == QLatin1Char('d')) {
            out.specifier(QString(qMin(run, 4), QLatin1Char('d')));
            lastWasHour = false;
        } else if (lower == QLatin1Char('m')) {
            // In "hh:mm" the "mm" follows an hour and stays "mm", Qt's minutes; in "dd/mm" it
            // becomes "MM", the month. Three or more letters are a month name even after an hour.
            if (lastWasHour && run <= 2)
                out.specifier(QString(run, QLatin1Char('m')));
            else
                out.specifier(QString(qMin(run, 4), QLatin1Char('M')));
            lastWasHour = false;
        } else if (lower == QLatin1Char('y')) {
            out.specifier(run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
            lastWasHour = false;
        } else if (lower == QLatin1Char('h')) {
            out.specifier(QString(qMin(run, 2), QLatin1Char('h')));
            lastWasHour = true;
        } else if (lower == QLatin1Char('n')) {
            // "n" is a minute wherever it stands, and Qt writes minutes as "m".
            out.specifier(QString(qMin(run, 2), QLatin1Char('m')));
            lastWasHour = false;
        } else if (lower == QLatin1Char('s')) {
            out.specifier(QString(qMin(run, 2), QLatin1Char('s')));
            lastWasHour = false;
        } else if (lower == QLatin1Char('z')) {
            out.specifier(run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
            lastWasHour = false;
        } else {
            for (int k = 0; k < run; ++k)
                out.literal(format[i + k]);
            // separators and blanks between an hour and "mm" keep it a minute
        }
        i += run;
    }
    return out.finish();
}

} // namespace DateTimePattern
