#pragma once

#include "BaseExport.h"

#include <QStringList>

// Delimited text: one line per row, fields separated by FieldDelimiter and, where needed,
// wrapped in FieldQualifier (a null character means no qualifier).
class TDelimExport : public TFileExport
{
public:
    TDelimExport() = default;

    // One line without its line end. A field is qualified when there is a qualifier and
    // AlwaysQualify is set, when it holds the delimiter, the qualifier, the record delimiter
    // or any CR or LF, or when it is the first field and starts with "ID" (any case), which
    // some spreadsheet programs would read as another file type.
    QString FormatLine(const QStringList &Fields) const;
    void Execute(const QString &Filename);

    QString FieldDelimiter = QStringLiteral("\t");
    QChar FieldQualifier = QLatin1Char('"');
    QString RecordDelimiter = QStringLiteral("\r\n");
    bool AlwaysQualify = false;
    bool Append = false;

private:
    bool NeedsQualifier(const QString &Field, bool First) const;
};

class TCSVExport : public TDelimExport
{
public:
    TCSVExport();
    bool UseSemicolon() const { return FUseSemicolon; }
    // ";" instead of "," between fields.
    void SetUseSemicolon(bool Value);

private:
    bool FUseSemicolon = false;
};
