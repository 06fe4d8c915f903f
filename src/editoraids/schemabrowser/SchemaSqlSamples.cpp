/*
 * Builds SQL text for the schema browser from an object name and its column names, purely by
 * joining strings. SampleInsert and SampleUpdate get their placeholders from BindNames, which
 * cleans each column name and keeps the results distinct. PasteSeparator is separate from the
 * builders: it looks at the place of the paste and decides what goes in front of the text. Nothing
 * is kept between calls.
 */
#include "SchemaSqlSamples.h"

#include "SchemaObjectLists.h"

namespace SchemaSqlSamples {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What a bind reader takes on every server: "#" starts a comment on MariaDB and "$" ends a
// bind name everywhere, so a name kept with either could never be declared or bound.
bool IsBindChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'_' || (u >= u'0' && u <= u'9') ||
           (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool Taken(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (SchemaObjectLists::CompareTextAscii(n, name) == 0)
            return true;
    return false;
}

} // namespace

QString MakeBindName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (IsBindChar(c))
            out += c;
    return out;
}

QStringList BindNames(const QStringList &columns)
{
    QStringList binds;
    for (int i = 0; i < columns.size(); ++i) {
        QString base = MakeBindName(columns[i]);
        // A name without a usable character is numbered by its position: "#$" as the third column
        // becomes "col3".
        if (base.isEmpty())
            base = QStringLiteral("col%1").arg(i + 1);
        QString name = base;
        // The number is put on the base, not on the last try, and each try is tested again. The
        // columns "a#", "a$" and "A" give "a", "a_2" and "A_3", because "A_2" equals "a_2" once
        // case is folded.
        for (int n = 2; Taken(binds, name); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        binds << name;
    }
    return binds;
}

QStringList NamesWithoutAlias(const QStringList &names, bool useAlias, const QString &alias)
{
    if (!useAlias || alias.isEmpty())
        return names;
    QStringList plain;
    // Cuts by length alone, so the names must already begin with the alias and its ".": with the
    // alias "t", "t.ID" loses two characters.
    for (const QString &n : names)
        plain << n.mid(alias.size() + 1);
    return plain;
}

QString SampleSelect(const QString &object, const QStringList &names, const QString &alias)
{
    QStringList lines;
    for (const QString &n : names)
        lines << QStringLiteral("  ") + n;
    QString sql = QStringLiteral("select") + kCrLf + lines.join(QStringLiteral(",") + kCrLf);
    sql += kCrLf + QStringLiteral("from ") + object;
    if (!alias.isEmpty())
        sql += QLatin1Char(' ') + alias;
    return sql + QLatin1Char(';');
}

QString SampleInsert(const QString &object, const QStringList &columns)
{
    QStringList binds;
    for (const QString &b : BindNames(columns))
        binds << QLatin1Char(':') + b;
    return QStringLiteral("insert into ") + object + kCrLf + QStringLiteral("  (") +
           columns.join(QStringLiteral(", ")) + QLatin1Char(')') + kCrLf +
           QStringLiteral("values") + kCrLf + QStringLiteral("  (") +
           binds.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QString SampleUpdate(const QString &object, const QStringList &columns)
{
    // Binds come back in column order and in the same number, so one index pairs both lists.
    const QStringList binds = BindNames(columns);
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i)
        sets << QStringLiteral("  ") + columns[i] + QStringLiteral(" = :") + binds[i];
    return QStringLiteral("update ") + object + QStringLiteral(" set ") + kCrLf +
           sets.join(QStringLiteral(",") + kCrLf) + kCrLf + QStringLiteral("where ...;");
}

QString FormattedColumnList(const QStringList &names)
{
    return QStringLiteral("  ") + names.join(QStringLiteral(",") + kCrLf + QStringLiteral("  "));
}

QString PasteSeparator(const TPasteContext &at, const QString &text)
{
    if (at.HasSelection || at.CaretAtStart)
        return {};
    // A comma is added only to a paste from a list, and not after a character that already opens
    // or separates something: after "ID" the result is ", ", after "(" it is nothing.
    if (at.SmartFormat) {
        static const QString noComma = QStringLiteral(" &(*+,-./=[|");
        if (!at.FromList || noComma.contains(at.Before))
            return {};
        return QStringLiteral(", ");
    }
    if (at.Before == QLatin1Char(',') || at.Before == QLatin1Char(' ') ||
        text.startsWith(QLatin1Char('\r')))
        return {};
    return QStringLiteral(" ");
}

} // namespace SchemaSqlSamples
