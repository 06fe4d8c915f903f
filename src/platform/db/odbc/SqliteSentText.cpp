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

} // namespace

QString SqliteSentText(const QString &Sql)
{
    if (IsStoredDdl(Sql) || (!Sql.contains(QLatin1String("--")) && !Sql.contains(QLatin1String("/*"))))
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
            while (i < n && Sql.at(i) != u'\n' && Sql.at(i) != u'\r')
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
