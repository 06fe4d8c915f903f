/*
 * Supplies what the exporters share: the choice of rows and columns, the text of a cell value, and
 * the way from text to bytes in the file. A value passes from the grid through ExportValueText, a
 * check that the encoding can hold it, and the encoder into the buffered writer. The order is
 * OpenWriter, WritePreamble, the content, then CommitWriter; CloseWriter drops the writer without
 * committing. For ANSI output, a character outside the code page raises EExportError, unless the
 * text goes through the calls meant for text already checked.
 */
#include "BaseExport.h"

#include "BufferedWriter.h"

#include "foundation/strings/FloatText.h"
#include "platform/DoubleText.h"
#include "platform/KeptBytesUtf8.h"

#include "resultgrid/gridmgr/DataGridInterface.h"
#include "resultgrid/rangeselect/GridRangeInfo.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>

TBaseExport::TBaseExport() = default;
TBaseExport::~TBaseExport() = default;

void TBaseExport::SetGrid(IKVGridInterface *Value)
{
    FGrid = Value;
    // Rows and columns count from 1, and the counts are those of this moment. A range already held
    // is kept, including one made here for an earlier grid.
    if (!FRangeInfo && FGrid) {
        FOwnedRange = std::make_unique<TGridRangeInfo>();
        FOwnedRange->AddRowRange(1, FGrid->GetRowCount());
        FOwnedRange->AddColumnRange(1, FGrid->GetColCount());
        FRangeInfo = FOwnedRange.get();
    }
}

// The caller keeps Value alive while the exporter uses it. Passing null lets the next SetGrid make
// a full range again.
void TBaseExport::SetRangeInfo(const TGridRangeInfo *Value)
{
    FOwnedRange.reset();
    FRangeInfo = Value;
}

QList<int> TBaseExport::ExportColumns() const
{
    QList<int> cols;
    if (!FRangeInfo)
        return cols;
    for (int i = 1; i <= FRangeInfo->GetNumColumnRanges(); ++i) {
        // These starting values form an empty range, so nothing is added if the call leaves them
        // unchanged. Ranges are neither sorted nor merged: 3 to 4 followed by 1 to 1 gives 3, 4,
        // 1.
        int start = 0, end = -1;
        FRangeInfo->GetColumnRange(i, start, end);
        for (int c = start; c <= end; ++c)
            cols.append(c);
    }
    return cols;
}

QString ExportValueText(const QVariant &Value)
{
    // Comes before the type switch, so a null of a known type, such as a null date, is also empty
    // rather than a formatted default.
    if (Value.isNull())
        return QString();
    switch (Value.typeId()) {
    case QMetaType::QString:
        return Value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        // Every digit that reads back as the same double: files are read by programs.
        QString t = Value.typeId() == QMetaType::Float
                        ? SingleGeneralText(Value.toFloat())
                        : FloatText::ShortestGeneral(Value.toDouble());
        // The number text is built with a point and only then adapted: 1.5 becomes "1,5" under a
        // locale with a decimal comma. No thousands separators are added.
        const QString point = QLocale().decimalPoint();
        if (point != u".")
            t.replace(u'.', point);
        return t;
    }
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return Value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: {
        const QTime t = Value.toTime();
        // Milliseconds appear only when they are not zero: 10:20:30 or 10:20:30.500. Date-times
        // below follow the same rule.
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime d = Value.toDateTime();
        return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                          : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        // Two upper-case digits per byte without a prefix: the bytes 10 and 255 give "0AFF".
        return QString::fromLatin1(Value.toByteArray().toHex().toUpper());
    default:
        return Value.toString();
    }
}

TFileExport::TFileExport() = default;
TFileExport::~TFileExport() = default;

// BufferSize is read here, so it has to be set before the call.
void TFileExport::OpenWriter(const QString &Filename, bool Append)
{
    KVBufferedWriter = std::make_unique<TKVBufferedWriter>(Filename, Append, BufferSize);
}

void TFileExport::CommitWriter()
{
    // Commit comes first: if it throws, the writer still exists and CloseWriter can drop it.
    KVBufferedWriter->Commit();
    KVBufferedWriter.reset();
}

// Does nothing when no writer is open, so it can also follow CommitWriter.
void TFileExport::CloseWriter()
{
    KVBufferedWriter.reset();
}

void TFileExport::WritePreamble()
{
    Q_ASSERT(KVBufferedWriter);
    // An appended file keeps its own start: no second byte-order mark in its middle.
    if (KVBufferedWriter->StartsEmpty())
        KVBufferedWriter->Write(Encoding.GetPreamble());
}

void TFileExport::WriteText(const QString &Text, bool AddLineEnd, const QString &LineEnd)
{
    Q_ASSERT(KVBufferedWriter);
    // The whole text is checked before its first byte is written, so a refused text leaves no part
    // of itself in the writer. The line end is not checked.
    if ((Encoding.kind() == TEncoding::Kind::Ansi || Encoding.isNull()) &&
        !TEncoding::IsAnsiText(Text))
        throw EExportError(QStringLiteral("The export holds a character the ANSI code page "
                                          "cannot hold. Export in UTF-8 instead."));
    KVBufferedWriter->Write(Encode(Text));
    if (AddLineEnd)
        KVBufferedWriter->Write(Encode(LineEnd));
}

// The caller encodes the line end once and passes the same bytes for each row. Nothing is checked
// here.
void TFileExport::WriteCheckedLine(const QString &Text, const QByteArray &LineEnd)
{
    Q_ASSERT(KVBufferedWriter);
    KVBufferedWriter->Write(Encode(Text));
    KVBufferedWriter->Write(LineEnd);
}

QByteArray TFileExport::Encode(const QString &Text) const
{
    // UTF-8 straight from the string, without a converter per line; a byte a session kept
    // unconverted (a Firebird NONE column's) is written as that byte, as the spool writes it.
    if (Encoding.IsUTF8())
        return KeptBytesUtf8::Encode(Text);
    if (Encoding.kind() == TEncoding::Kind::Ansi) {
        // Below 0x80 and from 0xA0 to 0xFF the code page is Latin-1: the fast conversion.
        const auto latin1 = [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
        };
        // From 0x80 to 0x9F the code page differs from Latin-1, and characters such as the euro
        // sign, U+20AC, have their place there; one of them sends the whole text through GetBytes.
        if (std::all_of(Text.cbegin(), Text.cend(), latin1))
            return Text.toLatin1();
    }
    return Encoding.GetBytes(Text);
}

void TFileExport::AppendEncoded(QByteArray &Out, QStringView Text) const
{
    const qsizetype start = Out.size();
    if (Encoding.IsUTF8()) {
        // At most three bytes per UTF-16 unit; the spare room stays for the next call.
        Out.resize(start + 3 * Text.size());
        char *d = Out.data() + start;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const char16_t u = Text[i].unicode();
            if (u < 0x80) {
                *d++ = char(u);
                continue;
            }
            // Anything beyond ASCII goes through Qt's converter from here on.
            Out.resize(d - Out.constData());
            Out.append(KeptBytesUtf8::Encode(Text.sliced(i)));
            return;
        }
        Out.resize(d - Out.constData());
        return;
    }
    if (Encoding.kind() == TEncoding::Kind::Ansi) {
        if (!AppendLatin1(Out, Text))
            Out.append(Encoding.GetBytes(Text));
        return;
    }
    Out.append(Encode(Text.toString()));
}

bool TFileExport::AppendLatin1(QByteArray &Out, QStringView Text)
{
    // Below 0x80 and from 0xA0 to 0xFF the code page is Latin-1: byte for unit.
    const qsizetype start = Out.size();
    Out.resize(start + Text.size());
    char *d = Out.data() + start;
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
            // Takes back the bytes already written, so the caller can encode the same text another
            // way without doubling its start.
            Out.resize(start);
            return false;
        }
        *d++ = char(u);
    }
    return true;
}

void TFileExport::AppendCell(QByteArray &Out, QStringView Text, int Col, int Row) const
{
    if (Encoding.kind() == TEncoding::Kind::Ansi && AppendLatin1(Out, Text))
        return; // Latin-1 text is all in the code page
    // Reached for ANSI only when the text is not all Latin-1. A euro sign passes the check and is
    // encoded below; a character outside the code page throws before any byte of this cell is in
    // Out.
    CheckEncodable(Text, Col, Row);
    AppendEncoded(Out, Text);
}

void TFileExport::CheckEncodable(QStringView Text, int Col, int Row) const
{
    // A null encoding is held to the ANSI limits too; other encodings are not checked.
    if (Encoding.kind() != TEncoding::Kind::Ansi && !Encoding.isNull())
        return;
    if (TEncoding::IsAnsiText(Text))
        return;
    // Row 0 or less means the heading: column 3 reads "The heading of column 3", and with row 5
    // "Row 5, column 3".
    const QString place = Row <= 0 ? QStringLiteral("The heading of column %1").arg(Col)
                                   : QStringLiteral("Row %1, column %2").arg(Row).arg(Col);
    throw EExportError(place + QStringLiteral(" holds a character the ANSI code page cannot "
                                              "hold. Export in UTF-8 instead."));
}

// Needs a grid. The check here is what allows the text to go to WriteCheckedLine later.
QString TFileExport::CellText(int Col, int Row, bool Formatted)
{
    QString text = ExportValueText(FGrid->GetCellData(Col, Row, Formatted));
    CheckEncodable(text, Col, Row);
    return text;
}

// Asks the grid for the formatted value in every case. Write the result through AppendCell, since
// the other encoders do not report a character the code page lacks.
QString TFileExport::UncheckedCellText(int Col, int Row)
{
    return ExportValueText(FGrid->GetCellData(Col, Row, true));
}

QString TFileExport::HeadingText(int Col)
{
    QString text = FGrid->GetHeading(Col);
    // Row 0 makes the error name the heading instead of a data row.
    CheckEncodable(text, Col, 0);
    return text;
}
