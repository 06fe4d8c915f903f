#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

// The shared string table of an .xls workbook: each distinct text once, cells refer to it by
// number. Written as SST with CONTINUE records where it outgrows one record, and EXTSST.
class TXlsSharedStrings
{
public:
    // The number of Text in the table; counts one more use.
    quint32 Add(const QString &Text);
    // The records, for a table that starts StreamOffset bytes into the workbook stream.
    QByteArray Write(qint64 StreamOffset) const;

private:
    QHash<QString, quint32> FIndex;
    QStringList FStrings;
    quint32 FUses = 0;
};
