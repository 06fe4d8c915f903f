/*
 * Builds, splits and edits sort order texts. AfterClick splits the current text with Entries,
 * changes or appends one entry and joins the list again, so both must agree on the quoting that
 * QuotedName applies.
 */
#include "SortText.h"

namespace SortText {

bool IsSortableType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftADT:
    case ftArray:
    case ftDataSet:
    case ftOraBlob:
    case ftObject:
        return false;
    default:
        return true;
    }
}

QString QuotedName(const QString &fieldName)
{
    QString n = fieldName;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList Entries(const QString &text)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted; // a doubled quote flips twice
        // A semicolon inside a quoted name is part of it: "a;b" ASC; "c" DESC gives two entries,
        // not three. Blank entries are dropped.
        if (c == QLatin1Char(';') && !quoted) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last entry has no semicolon after it, so it is added here.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QString AfterClick(const QString &current, const QString &fieldName, TSortDir dir, bool ctrl)
{
    const QString quoted = QuotedName(fieldName);
    if (!ctrl)
        return quoted + (dir == sdDesc ? QLatin1String(" DESC") : QLatin1String(" ASC"));
    QStringList entries = Entries(current);
    for (QString &e : entries) {
        if (!e.startsWith(quoted))
            continue;
        const QString rest = e.mid(quoted.size());
        // The whole name must end here: "a" must not match "a""b" or "ab".
        if (!rest.isEmpty() && !rest.at(0).isSpace())
            continue;
        // An entry without a direction counts as ascending and so turns to DESC. Any other word
        // leaves the entry unchanged, and the column is not appended a second time.
        const QString direction = rest.trimmed().toUpper();
        if (direction == QLatin1String("DESC"))
            e = quoted + QLatin1String(" ASC");
        else if (direction == QLatin1String("ASC") || direction.isEmpty())
            e = quoted + QLatin1String(" DESC");
        return entries.join(QLatin1String("; "));
    }
    entries << quoted + QLatin1String(" ASC");
    return entries.join(QLatin1String("; "));
}

} // namespace SortText
