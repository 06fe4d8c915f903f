/*
 * Cuts a connection string into attributes with a single left-to-right scan and removes attributes
 * by their recorded ranges. The ranges adjoin: each End is the next Start, and together they cover
 * the whole text. Removal relies on this, because it copies the gaps between matches from the
 * original text and never rebuilds an attribute from Name and Value.
 */
#include "ConnectAttributes.h"

QList<TConnectAttribute> SplitConnectAttributes(const QString &Text)
{
    QList<TConnectAttribute> out;
    const qsizetype n = Text.size();
    qsizetype pos = 0;
    while (pos < n) {
        TConnectAttribute a;
        a.Start = pos;
        qsizetype i = pos;
        while (i < n && Text.at(i) != QLatin1Char('=') && Text.at(i) != QLatin1Char(';'))
            ++i;
        a.Name = Text.mid(pos, i - pos).trimmed();
        if (i < n && Text.at(i) == QLatin1Char('=')) {
            ++i;
            qsizetype v = i;
            // Looks past blanks only to find a brace; an unbraced value is still taken from i, so
            // its leading blanks stay in Value.
            while (v < n && Text.at(v) == QLatin1Char(' '))
                ++v;
            if (v < n && Text.at(v) == QLatin1Char('{')) {
                i = v + 1;
                for (; i < n; ++i) {
                    if (Text.at(i) != QLatin1Char('}')) {
                        a.Value.append(Text.at(i));
                    } else if (i + 1 < n && Text.at(i + 1) == QLatin1Char('}')) {
                        a.Value.append(QLatin1Char('}'));
                        ++i;
                    } else {
                        ++i; // past the closing brace
                        break;
                    }
                }
                // Anything between the closing brace and the ";" belongs to this attribute.
                while (i < n && Text.at(i) != QLatin1Char(';'))
                    ++i;
            } else {
                const qsizetype from = i;
                while (i < n && Text.at(i) != QLatin1Char(';'))
                    ++i;
                a.Value = Text.mid(from, i - from);
            }
        }
        a.End = i < n ? i + 1 : n;
        pos = a.End;
        out.append(a);
    }
    return out;
}

QString RemoveConnectAttribute(const QString &Text, const QString &Name)
{
    QString result;
    qsizetype kept = 0;
    for (const TConnectAttribute &a : SplitConnectAttributes(Text)) {
        if (a.Name.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // Removing PWD from "DSN=x;PWD={p;w};UID=u" drops the range 6 to 16 and gives
        // "DSN=x;UID=u".
        result += Text.mid(kept, a.Start - kept);
        kept = a.End;
    }
    return result + Text.mid(kept);
}
