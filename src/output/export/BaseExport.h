#pragma once

#include "foundation/encoding/Encoding.h"
#include "platform/Exception.h"
#include "resultgrid/rangeselect/GridRangeInfo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class IKVGridInterface;
class TGridRangeInfo;
class TKVBufferedWriter;

// An export that cannot go on: a value the file cannot hold, a bad setting.
TAVRIMOOR_EXCEPTION(EExportError, Exception);

// The common base of the exporters: the grid they read (only through IKVGridInterface) and
// the rows and columns they cover (a TGridRangeInfo, owned only when made by SetGrid).
class TBaseExport
{
public:
    TBaseExport();
    virtual ~TBaseExport();
    TBaseExport(const TBaseExport &) = delete;
    TBaseExport &operator=(const TBaseExport &) = delete;

    // Keeps the grid; without a range yet, covers all its data rows and columns.
    void SetGrid(IKVGridInterface *Value);
    // Replaces the held range (not owned); set it before the grid.
    void SetRangeInfo(const TGridRangeInfo *Value);
    IKVGridInterface *Grid() const { return FGrid; }
    const TGridRangeInfo *RangeInfo() const { return FRangeInfo; }

    bool DebugMode = false;
    const QString &StatusText() const { return FStatusText; }

    bool ExportHeaders = true;

protected:
    // The exported columns, range by range, each range from its start to its end.
    QList<int> ExportColumns() const;
    // Calls Visit(row) for each exported row in the same order.
    template <typename F> void ForEachRow(F &&Visit) const;

    IKVGridInterface *FGrid = nullptr;
    const TGridRangeInfo *FRangeInfo = nullptr;
    std::unique_ptr<TGridRangeInfo> FOwnedRange;
    QString FStatusText;
};

// The text of a cell value as every text export writes it: null empty, whole numbers in
// decimal, floating point in the fewest digits that read back as the same value (a user's
// column format, applied before, may show fewer) and the locale's decimal mark, dates in ISO
// form, Booleans as "True"/"False".
QString ExportValueText(const QVariant &Value);

// An exporter that writes a file in a chosen encoding through the buffered writer.
class TFileExport : public TBaseExport
{
public:
    TFileExport();
    ~TFileExport() override;

    TEncoding Encoding = TEncoding::ANSI();
    // Bytes buffered before a write to the file.
    int BufferSize = 32768;

protected:
    void OpenWriter(const QString &Filename, bool Append);
    // Puts the file in place; until then a failure leaves the old file untouched.
    void CommitWriter();
    void CloseWriter();
    void WritePreamble();
    void WriteText(const QString &Text, bool AddLineEnd = false,
                   const QString &LineEnd = QStringLiteral("\r\n"));
    // Text whose characters were checked already (cells through CellText, the rest once),
    // followed by the already encoded line end.
    void WriteCheckedLine(const QString &Text, const QByteArray &LineEnd);
    QByteArray Encode(const QString &Text) const;
    // Encodes checked text onto the end of Out without a byte array of its own.
    void AppendEncoded(QByteArray &Out, QStringView Text) const;
    // Appends Text byte for unit when it is all Latin-1, else leaves Out as it was: false.
    static bool AppendLatin1(QByteArray &Out, QStringView Text);
    // The text of a cell (or the heading for Row 0); stops the export naming the place when
    // the encoding cannot hold it.
    QString CellText(int Col, int Row, bool Formatted = true);
    // CellText without the check, for a writer that encodes the text through AppendCell.
    QString UncheckedCellText(int Col, int Row);
    // AppendEncoded for cell text that was not checked: ANSI checks in the same pass and
    // stops the export as CheckEncodable would.
    void AppendCell(QByteArray &Out, QStringView Text, int Col, int Row) const;
    QString HeadingText(int Col);
    void CheckEncodable(QStringView Text, int Col, int Row) const;

    std::unique_ptr<TKVBufferedWriter> KVBufferedWriter;
};

template <typename F> void TBaseExport::ForEachRow(F &&Visit) const
{
    if (!FRangeInfo)
        return;
    for (int i = 1; i <= FRangeInfo->GetNumRowRanges(); ++i) {
        int start = 0, end = -1;
        FRangeInfo->GetRowRange(i, start, end);
        for (int row = start; row <= end; ++row)
            Visit(row);
    }
}
