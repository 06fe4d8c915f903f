#include "SqliteSentText.h"

namespace {

// CREATE and ALTER keep their text in sqlite_master, comments included.
bool IsStoredDdl(const QString &Sql)
{
    qsizetype i = 0;
    while (i < Sql.size() && Sql.at(i).unicode() <= 0x20)
        ++i;
    qsizetype j = i;
    while (j < Sql.size() && Sql.at(j).isLetter())
        ++j;
    const QStringView first = QStringView(Sql).mid(i, j - i);
    return first.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 ||
           first.compare(QLatin1String("ALTER"), Qt::CaseInsensitive) == 0;
}

// Whether the driver would refuse the text: it takes every "?" outside its own reading of
// '...' and "..." (a doubled mark stands for one, a mark never closed runs to the end) for a
// parameter marker, and (in a statement that does not begin with CREATE or ALTER) a ";" there
// followed by more text for a second statement. It knows no comments.
bool DriverMisreads(QStringView Sql, bool Semicolons)
{
    const qsizetype n = Sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Sql.at(i);
        if (c == u'?')
            return true;
        if (c == u';' && Semicolons) {
            for (qsizetype j = i + 1; j < n; ++j)
                if (Sql.at(j).unicode() > 0x20 && Sql.at(j) != u';')
                    return true;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (Sql.at(j) == c) {
                    if (j + 1 < n && Sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
        }
    }
    return false;
}

// CREATE and ALTER keep their comments, where a "?" or a lone quote misleads the driver. A
// comment put before the statement (SQLite keeps the text from the object's name on) opens a
// quote of the driver's over them where one can.
QString StoredDdlText(const QString &Sql)
{
    if (!DriverMisreads(Sql, false))
        return Sql;
    for (const QLatin1String lead : {QLatin1String("/*'*/"), QLatin1String("/*\"*/"),
                                     QLatin1String("/*'\"*/"), QLatin1String("/*\"'*/")}) {
        const QString text = lead + Sql;
        if (!DriverMisreads(text, true))
            return text;
    }
    return Sql;
}

} // namespace

QString SqliteSentText(const QString &Sql)
{
    if (IsStoredDdl(Sql))
        return StoredDdlText(Sql);
    if (!Sql.contains(QLatin1String("--")) && !Sql.contains(QLatin1String("/*")))
        return Sql;
    QString out;
    out.reserve(Sql.size());
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql.at(i);
        const QChar next = i + 1 < n ? Sql.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A literal or quoted name, as written; a doubled closing mark stands for one.
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (Sql.at(j) == close) {
                    if (close != u']' && j + 1 < n && Sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out += QStringView(Sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && next == u'-') {
            // SQLite ends it at LF only: a lone CR is part of the comment.
            while (i < n && Sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = Sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) // SQLite reads an open comment to the end
                return out + Sql.mid(i);
            out += u' ';
            i = close + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
