/*
 * Holds the identity of a database object and parses dotted names into it. The one-text
 * constructor splits with SplitFullName and counts the parts from the right, while the three-text
 * one takes its values unparsed.
 */
#include "DBBaseMetaInfo.h"

TDBBaseMetaInfo::TDBBaseMetaInfo(const QString &AFullName)
{
    // "a.b.c" gives the name c and the schema b; the a is dropped and FCatalog stays empty. An
    // empty text leaves all three fields empty.
    const QStringList parts = SplitFullName(AFullName);
    if (!parts.isEmpty())
        FName = parts.last();
    if (parts.size() >= 2)
        FSchema = parts.at(parts.size() - 2);
}

TDBBaseMetaInfo::TDBBaseMetaInfo(const QString &ACatalog, const QString &ASchema,
                                 const QString &AName)
    : FCatalog(ACatalog), FSchema(ASchema), FName(AName)
{}

QStringList TDBBaseMetaInfo::SplitFullName(const QString &AFullName)
{
    const QChar delimiter('.');
    const QChar quote('"');
    QStringList parts;
    const int n = AFullName.size();
    int i = 0;
    while (i < n) {
        QString part;
        if (AFullName.at(i) == quote) {
            ++i;
            while (i < n) {
                if (AFullName.at(i) == quote) {
                    if (i + 1 < n && AFullName.at(i + 1) == quote) {
                        part += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += AFullName.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && AFullName.at(i) != delimiter)
                ++i;
            part = AFullName.mid(start, i - start);
        }
        parts << part;
        if (i < n && AFullName.at(i) == delimiter) {
            ++i;
            // The loop ends here, so the empty part after a final dot is added by hand: "hr."
            // gives "hr" and "".
            if (i == n)
                parts << QString();
        }
    }
    return parts;
}
