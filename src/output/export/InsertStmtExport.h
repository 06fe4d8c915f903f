#pragma once

#include "BaseExport.h"
#include "InsertValueLiterals.h"

#include <QTimeZone>

#include <functional>
#include <optional>

// An SQL script of one INSERT per row that restores the exported values: they are read
// unformatted, numbers with "." and no grouping, dates in ISO form, null as the keyword,
// bytes as the server's hexadecimal literal. Every statement is one the server's own client
// reads back exactly: on Firebird a row too long for one statement is inserted with the start
// of its longest values, which statements after it complete.
class TInsertStmtExport : public TFileExport
{
public:
    void Execute(const QString &Filename, const QString &TableName);

    // A string as a literal of Style.
    static QString QuoteString(const QString &Text, TSqlLiteralStyle Style);

    bool UppercaseKeywords = false;
    bool UseDefaultForNullFields = false;
    TSqlLiteralStyle LiteralStyle = TSqlLiteralStyle::Standard;
    // Quotes a column name where the server needs it; unset: names stay as they are.
    std::function<QString(const QString &)> QuoteColumnName;
    // True for columns of raw bytes, whose cells arrive as hexadecimal text.
    std::function<bool(int Col)> IsBinaryColumn;
    // The stored value of a cell where the grid's unformatted value can still carry a
    // display format; unset: the grid's unformatted value.
    std::function<QVariant(int Col, int Row)> RawValue;
    // True for columns of time stamps with a time zone: their values are wall-clock times of
    // SessionZone and are written with its offset, so a session in another zone reads the
    // same instant.
    std::function<bool(int Col)> IsZonedColumn;
    QTimeZone SessionZone = QTimeZone::systemTimeZone();
    // True for columns of single-precision floating point: their values are written in the
    // digits that give back the same single, which the double's digits may not.
    std::function<bool(int Col)> IsSingleColumn;
    // The storage class of a cell where a column holds values of any class (SQLite): 'i', 'r',
    // 't', 'b' or 'n'; 0 when unknown. Each value is written in its own class.
    std::function<char(int Col, int Row)> ValueClass;
    // True for MySQL's BIT columns: their values are written as numbers, since a quoted value
    // is read as the bits of its characters.
    std::function<bool(int Col)> IsBitColumn;
    // A date or time stamp's text in the ISO form, which the server reads the same under any
    // session setting, for a text the session wrote in another style (the text itself where it
    // is in that form already); empty when the text names no single value (a repeated hour
    // whose zone keeps its name), which stops the export rather than write another value.
    std::function<QString(int Col, const QString &Text)> IsoTimeText;
    // For MariaDB's TIMESTAMP columns, the zone their values are shown in (empty: unknown);
    // nothing for other columns. A script with such columns sets the replaying session's zone
    // to that offset for its statements and puts the session's own back after them; a zone
    // that is no fixed offset stops the export, naming the column.
    std::function<std::optional<QString>(int Col)> TimestampZone;

private:
    // The offset the exported TIMESTAMP columns are written in; empty when there are none.
    QString ScriptTimeZone(const QList<int> &Cols) const;
    // A value as the parts of its literal (several only for a long value on Firebird);
    // Binary tells bytes from text.
    QStringList ValueParts(int Col, int Row, const QString &NullKeyword, bool &Binary);
    // The literal parts of a text, stopped where the file's code page cannot hold them.
    QStringList EncodableTextParts(const QString &Text, int Col, int Row) const;
    // A value of a known storage class; empty when its value does not fit that class.
    QStringList ClassParts(char Class, const QVariant &Value, int Col, int Row, bool &Binary);
    void WriteRow(const QString &TableName, const QStringList &Names, const QString &ColumnList,
                  const QList<QStringList> &Values, const QList<bool> &Binary);
};
