#include "ItemSearch.h"

#include "ItemModel.h"
#include "store/ItemRecord.h"

namespace {

bool hasWildcards(const QString &text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
}

// "%" -> ".*", "_" -> ".", everything else escaped; unanchored, so it is a "contains".
QString wildcardRegex(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() * 2);
    qsizetype literalStart = 0;
    const auto flushLiteral = [&](qsizetype end) {
        if (end > literalStart)
            pattern += QRegularExpression::escape(text.mid(literalStart, end - literalStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('%') && c != QLatin1Char('_'))
            continue;
        flushLiteral(i);
        pattern += c == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
        literalStart = i + 1;
    }
    flushLiteral(text.size());
    return pattern;
}

} // namespace

SearchPattern::SearchPattern(const QString &text) : m_hasWildcards(hasWildcards(text))
{
    if (m_hasWildcards) {
        m_regex = QRegularExpression(wildcardRegex(text),
                                     QRegularExpression::CaseInsensitiveOption
                                         | QRegularExpression::DotMatchesEverythingOption);
        m_regex.optimize();
    } else {
        m_plain = QStringMatcher(text, Qt::CaseInsensitive);
    }
}

bool SearchPattern::matches(const QString &field) const
{
    if (m_hasWildcards)
        return m_regex.match(field).hasMatch();
    return m_plain.indexIn(field) >= 0;
}

bool SearchPattern::matches(const ItemRecord &record) const
{
    return matches(record.caption) || matches(record.applicationName) || matches(record.copiedFrom)
        || matches(record.notes);
}

ItemFilterModel::ItemFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void ItemFilterModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    m_items = qobject_cast<ItemModel *>(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

void ItemFilterModel::RunSearch(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        ClearSearch();
        return;
    }
    m_text = text;
    m_pattern.emplace(text);
    invalidateFilter();
}

void ItemFilterModel::ClearSearch()
{
    m_text.clear();
    if (!m_pattern)
        return;
    m_pattern.reset();
    invalidateFilter();
}

bool ItemFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_pattern)
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    if (!m_items)
        return true;
    const ItemRecord *record = m_items->recordAt(sourceRow);
    return record && m_pattern->matches(*record);
}
