#include "DelimExport.h"

#include "resultgrid/gridmgr/DataGridInterface.h"

bool TDelimExport::NeedsQualifier(const QString &Field, bool First) const
{
    if (AlwaysQualify)
        return true;
    if (!FieldDelimiter.isEmpty() && Field.contains(FieldDelimiter))
        return true;
    if (Field.contains(FieldQualifier))
        return true;
    if (!RecordDelimiter.isEmpty() && Field.contains(RecordDelimiter))
        return true;
    // A line break of any kind splits the row for some reader, whatever ends our records.
    if (Field.contains(u'\r') || Field.contains(u'\n'))
        return true;
    return First && Field.size() >= 2 && Field.at(0).toUpper() == u'I' &&
           Field.at(1).toUpper() == u'D' && Field.at(0).unicode() < 128 &&
           Field.at(1).unicode() < 128;
}

QString TDelimExport::FormatLine(const QStringList &Fields) const
{
    const bool haveQualifier = !FieldQualifier.isNull();
    const QString doubled = QString(2, FieldQualifier);
    QString line;
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            line += FieldDelimiter;
        const QString &field = Fields.at(i);
        if (haveQualifier && NeedsQualifier(field, i == 0)) {
            line += FieldQualifier;
            line += QString(field).replace(FieldQualifier, doubled);
            line += FieldQualifier;
        } else {
            line += field;
        }
    }
    return line;
}

void TDelimExport::Execute(const QString &Filename)
{
    OpenWriter(Filename, Append);
    try {
        WritePreamble();
        // The fixed characters of a line are checked once; every cell is checked as read.
        CheckEncodable(FieldDelimiter + FieldQualifier + RecordDelimiter, 0, -1);
        const QByteArray lineEnd = Encode(RecordDelimiter);
        const QList<int> cols = ExportColumns();
        QStringList fields;
        fields.reserve(cols.size());
        if (ExportHeaders) {
            for (int c : cols)
                fields.append(HeadingText(c));
            WriteCheckedLine(FormatLine(fields), lineEnd);
        }
        ForEachRow([&](int row) {
            fields.clear();
            for (int c : cols)
                fields.append(CellText(c, row));
            WriteCheckedLine(FormatLine(fields), lineEnd);
        });
        CommitWriter();
    } catch (...) {
        CloseWriter();
        throw;
    }
}

TCSVExport::TCSVExport()
{
    FieldDelimiter = QStringLiteral(",");
    RecordDelimiter = QStringLiteral("\r\n");
    FieldQualifier = QLatin1Char('"');
    AlwaysQualify = false;
}

void TCSVExport::SetUseSemicolon(bool Value)
{
    FUseSemicolon = Value;
    FieldDelimiter = Value ? QStringLiteral(";") : QStringLiteral(",");
}
