/*
 * Turns a filter text of the form field, comparison, value into a test on item records. The
 * constructor parses the text once, left to right with one cursor, and throws TuckloError if any
 * part does not fit, so an ItemFilter that exists has a valid column, operator and a value of a
 * fitting type. matches relies on this: it reduces field and value to an order and lets the
 * operator judge it. One filter holds a single comparison; there is no "and" or "or".
 */
#include "ItemFilter.h"

#include "common/TuckloError.h"

namespace {

[[noreturn]] void fail(const QString &expression, const QString &why)
{
    throw TuckloError(QStringLiteral("Cannot read the filter \"%1\": %2").arg(expression, why));
}

// Keeps a reference, so the text must outlive the cursor. peek() gives a null character at the
// end, which lets callers compare without a bounds check.
struct Cursor
{
    const QString &text;
    qsizetype pos = 0;

    void skipBlanks()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }
    bool atEnd() const { return pos >= text.size(); }
    QChar peek() const { return atEnd() ? QChar() : text.at(pos); }
};

QString readName(Cursor &c)
{
    const qsizetype start = c.pos;
    while (!c.atEnd() && (c.peek().isLetterOrNumber() || c.peek() == QLatin1Char('_')))
        ++c.pos;
    return c.text.mid(start, c.pos - start);
}

QString readOperator(Cursor &c)
{
    const qsizetype start = c.pos;
    // Takes the longest run of these characters and leaves judging it to the operator table: "<=5"
    // gives "<=", while "!=" or "=<" is read whole and then refused.
    while (!c.atEnd() && QStringLiteral("<>=!").contains(c.peek()))
        ++c.pos;
    return c.text.mid(start, c.pos - start);
}

QString readQuoted(Cursor &c, const QString &expression)
{
    QString value;
    ++c.pos; // opening quote
    while (true) {
        if (c.atEnd())
            fail(expression, QStringLiteral("the text has no closing quote"));
        const QChar ch = c.text.at(c.pos++);
        if (ch != QLatin1Char('\'')) {
            value.append(ch);
        } else if (c.peek() == QLatin1Char('\'')) {
            // Two quotes in a row stand for one quote in the text: 'it''s' gives it's. A single
            // quote ends the value.
            value.append(ch);
            ++c.pos;
        } else {
            return value;
        }
    }
}

bool isNumeric(FieldType type)
{
    // Works by exclusion: a field type not named here is compared as a number.
    return type != FieldType::WideString && type != FieldType::WideMemo && type != FieldType::Boolean;
}

double numberOf(const ItemRecord &record, int column)
{
    return fieldValue(record, column).toDouble();
}

} // namespace

ItemFilter::ItemFilter(const QString &expression)
{
    Cursor c{expression};
    c.skipBlanks();
    const QString name = readName(c);
    if (name.isEmpty())
        fail(expression, QStringLiteral("a field name is expected"));
    m_column = itemColumnByName(name);
    if (m_column < 0)
        fail(expression, QStringLiteral("the table has no field \"%1\"").arg(name));

    c.skipBlanks();
    static const QHash<QString, Op> operators = {
        {QStringLiteral("="), Op::Equal},   {QStringLiteral("<>"), Op::NotEqual},
        {QStringLiteral("<"), Op::Less},    {QStringLiteral("<="), Op::LessOrEqual},
        {QStringLiteral(">"), Op::Greater}, {QStringLiteral(">="), Op::GreaterOrEqual},
    };
    const QString op = readOperator(c);
    if (!operators.contains(op))
        fail(expression, QStringLiteral("a comparison (=, <>, <, <=, >, >=) is expected"));
    m_op = operators.value(op);

    c.skipBlanks();
    const FieldType type = itemTableFields()[m_column].type;
    // The opening character decides how the value is read, and the field type must agree: quotes
    // only for text fields, a bare word only for numbers and yes/no fields.
    if (c.peek() == QLatin1Char('\'')) {
        if (isNumeric(type) || type == FieldType::Boolean)
            fail(expression, QStringLiteral("a text cannot be compared with field \"%1\"").arg(name));
        m_value = readQuoted(c, expression);
    } else {
        const qsizetype start = c.pos;
        // A bare word runs to the next blank, so in "5 x" the word is 5 and the x is refused at
        // the end.
        while (!c.atEnd() && !c.peek().isSpace())
            ++c.pos;
        const QString word = expression.mid(start, c.pos - start);
        if (type == FieldType::Boolean) {
            if (word.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                m_value = true;
            else if (word.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                m_value = false;
            else
                fail(expression, QStringLiteral("true or false is expected"));
            // matches gives unequal yes/no values the order 1 whichever is true, so "less" or
            // "greater" would have no meaning.
            if (m_op != Op::Equal && m_op != Op::NotEqual)
                fail(expression, QStringLiteral("a yes/no field is compared with = or <> only"));
        } else if (isNumeric(type)) {
            bool ok = false;
            const double number = word.toDouble(&ok);
            if (!ok)
                fail(expression, QStringLiteral("a number is expected"));
            m_value = number;
        } else {
            fail(expression, QStringLiteral("a text in single quotes is expected"));
        }
    }
    c.skipBlanks();
    if (!c.atEnd())
        fail(expression, QStringLiteral("unexpected text after the value"));
}

bool ItemFilter::matches(const ItemRecord &record) const
{
    int order = 0; // <0, 0, >0 as field value compared with m_value
    const FieldType type = itemTableFields()[m_column].type;
    if (type == FieldType::Boolean) {
        // Only zero or non-zero counts here, as the constructor lets just = and <> through for
        // this type.
        order = fieldValue(record, m_column).toBool() == m_value.toBool() ? 0 : 1;
    } else if (isNumeric(type)) {
        const double left = numberOf(record, m_column);
        const double right = m_value.toDouble();
        // A field of 3 against the value 5 gives -1, so <, <= and <> match.
        order = left < right ? -1 : (left > right ? 1 : 0);
    } else {
        // This comparison is case-sensitive and goes by character code: 'abc' does not equal
        // "Abc", and "Z" sorts before "a".
        order = fieldValue(record, m_column).toString().compare(m_value.toString());
    }
    switch (m_op) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Less:
        return order < 0;
    case Op::LessOrEqual:
        return order <= 0;
    case Op::Greater:
        return order > 0;
    case Op::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}
