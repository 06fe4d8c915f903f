/*
 * Joins lists into text and converts between string lists and delimited lines. Writing doubles
 * inner quotes and then wraps the item; reading cuts the line at delimiters outside quotes and
 * then undoes that quoting field by field.
 */
#include "CsvRoutines.h"

#include "StringCase.h"

QString JoinStrings(const QString &Separator, const QStringList &Items, bool NoDuplicates)
{
    QStringList kept;
    for (const QString &item : Items) {
        if (NoDuplicates) {
            bool seen = false;
            // Each item is compared with those already kept, so the first spelling wins and the
            // cost grows with the square of the list.
            for (const QString &earlier : kept) {
                if (SameTextAscii(earlier, item)) {
                    seen = true;
                    break;
                }
            }
            if (seen)
                continue;
        }
        kept.append(item);
    }
    QString result;
    bool first = true;
    for (const QString &item : std::as_const(kept)) {
        if (item.isEmpty())
            continue;
        if (!first)
            result += Separator;
        result += item;
        // Cleared only after a non-empty item, so leading empty items produce no separator: "",
        // "a", "b" gives "a,b".
        first = false;
    }
    return result;
}

namespace {

QString quoted(const QString &item)
{
    QString text = item;
    // Must come before the outer quotes are added, or those would be doubled too: a"b becomes
    // "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

QString StringsToCSVLine(QStringList &List, int FieldCount, bool QuoteAll)
{
    // FieldCount is a minimum; a longer list is written in full.
    while (List.size() < FieldCount)
        List.append(QString());
    QString line;
    for (qsizetype i = 0; i < List.size(); ++i) {
        const QString &item = List.at(i);
        const bool quote = QuoteAll || item.contains(u',') || item.contains(u'"') ||
                           (i == 0 && item.size() >= 2 && SameTextAscii(item.left(2), u"ID"));
        if (i > 0)
            line += u',';
        line += quote ? quoted(item) : item;
    }
    return line;
}

void CSVLineToStrings(const QString &Line, QStringList &List)
{
    SplitQuotedLine(Line, u',', u'"', List);
}

namespace {

// A field that begins with Quote loses that character and its last one, whatever the last one
// is ("a"b gives a"). Only an unclosed quote at the end of the line keeps every character
// after it, since there is no closing quote to remove.
QString unquoteField(QStringView field, QChar Quote, bool closed)
{
    if (!field.isEmpty() && field.front() == Quote) {
        field = field.mid(1);
        if (closed && !field.isEmpty())
            field.chop(1);
    }
    QString result = field.toString();
    result.replace(QString(2, Quote), QString(Quote));
    return result;
}

} // namespace

void SplitQuotedLine(const QString &Line, QChar Delimiter, QChar Quote, QStringList &List)
{
    // Line must not be an element of List, since the list is emptied before Line is read. An empty
    // line leaves no fields, not one empty field.
    List.clear();
    if (Line.isEmpty())
        return;
    bool inQuotes = false;
    qsizetype start = 0;
    const QStringView line(Line);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == Quote) {
            // A doubled quote flips the state twice and so leaves it unchanged: "a""b,c",d splits
            // only at the second comma, giving a"b,c and d.
            inQuotes = !inQuotes;
        } else if (c == Delimiter && !inQuotes) {
            List.append(unquoteField(line.mid(start, i - start), Quote, true));
            start = i + 1;
        }
    }
    List.append(unquoteField(line.mid(start), Quote, !inQuotes));
}
