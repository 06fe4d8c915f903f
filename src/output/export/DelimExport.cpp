#include "DelimExport.h"

#include "BufferedWriter.h"

#include "resultgrid/gridmgr/DataGridInterface.h"

bool TDelimExport::NeedsQualifier(const QString &Field, bool First) const
{
    if (AlwaysQualify)
        return true;
    // One pass over the field for the single characters; longer delimiters are searched.
    // A line break of any kind splits the row for some reader, whatever ends our records.
    const QChar qualifier = FieldQualifier;
    const QChar delimiter = FieldDelimiter.size() == 1 ? FieldDelimiter.at(0) : u'\n';
    const QChar record = RecordDelimiter.size() == 1 ? RecordDelimiter.at(0) : u'\n';
    for (const QChar c : Field) {
        if (c == qualifier || c == delimiter || c == record || c == u'\r' || c == u'\n')
            return true;
    }
    if (FieldDelimiter.size() > 1 && Field.contains(FieldDelimiter))
        return true;
    // A record delimiter holding CR or LF was found above if it is there.
    if (RecordDelimiter.size() > 1 && !RecordDelimiter.contains(u'\r') &&
        !RecordDelimiter.contains(u'\n') && Field.contains(RecordDelimiter))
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
        // The fixed characters of a line are checked once; every cell as it is encoded.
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
        // Rows are encoded field by field into one reused line: no list, line text or byte
        // array per row. The bytes are those of FormatLine's line, encoded.
        const QString qualifier = FieldQualifier.isNull() ? QString() : QString(FieldQualifier);
        const QString doubled = qualifier + qualifier;
        QByteArray line;
        ForEachRow([&](int row) {
            line.resize(0);
            for (qsizetype i = 0; i < cols.size(); ++i) {
                if (i > 0)
                    AppendEncoded(line, FieldDelimiter);
                // Checked as it is encoded; doubling the checked qualifier adds nothing new.
                const int col = cols.at(i);
                const QString field = UncheckedCellText(col, row);
                if (qualifier.isEmpty() || !NeedsQualifier(field, i == 0)) {
                    AppendCell(line, field, col, row);
                    continue;
                }
                AppendEncoded(line, qualifier);
                AppendCell(line,
                           field.contains(FieldQualifier)
                               ? QString(field).replace(FieldQualifier, doubled)
                               : field,
                           col, row);
                AppendEncoded(line, qualifier);
            }
            line.append(lineEnd);
            KVBufferedWriter->Write(line);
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
