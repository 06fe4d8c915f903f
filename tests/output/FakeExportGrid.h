#pragma once

#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A grid of fixed values for the exporters: rows and columns from 1, headings per column.
// GetCellData hands out the value as stored whatever Formatted says, unless FormattedCells
// holds a text for that cell.
class FakeExportGrid : public IKVGridInterface
{
public:
    FakeExportGrid(QStringList headings, QList<QList<QVariant>> rows)
        : Headings(std::move(headings)), Rows(std::move(rows))
    {}

    bool IsTransposed() const override { return false; }
    QFont GetGridFont() const override { return QFont(); }
    int GetRowCount() const override { return int(Rows.size()); }
    int GetColCount() const override { return int(Headings.size()); }
    int GetColWidths(int) const override { return 64; }
    TAlignment GetColAlignment(int ACol) const override
    {
        return ACol - 1 < Alignments.size() ? Alignments.at(ACol - 1) : taLeftJustify;
    }
    QString GetHeading(int DisplayCol) override { return Headings.at(DisplayCol - 1); }
    TAlignment GetHeadingAlignment(int) const override { return taLeftJustify; }
    TKVInterfaceDataType GetColDataType(int DisplayCol) const override
    {
        return DisplayCol - 1 < Types.size() ? Types.at(DisplayCol - 1) : idtString;
    }
    bool HasDisplayFormat(int DisplayCol) const override
    {
        return DisplayCol - 1 < DisplayFormats.size() && DisplayFormats.at(DisplayCol - 1);
    }
    int GetColMaxLength(int, int) override { return 10; }
    QVariant GetCellData(int DisplayCol, int DisplayRow, bool Formatted) override
    {
        ++Reads;
        const QVariant v = Rows.at(DisplayRow - 1).at(DisplayCol - 1);
        if (Formatted && FormattedText)
            return FormattedText(v);
        return v;
    }
    QString GetCellText(int DisplayCol, int DisplayRow) override
    {
        return GetCellData(DisplayCol, DisplayRow, true).toString();
    }
    QString GetFieldName(int ACol) override { return GetHeading(ACol); }
    QVariant GetInsertStmtText(int ACol, int ARow, bool &DoQuoting) override
    {
        if (GetColDataType(ACol) == idtNumber)
            DoQuoting = false;
        return GetCellData(ACol, ARow, true);
    }

    QStringList Headings;
    QList<QList<QVariant>> Rows;
    QList<TAlignment> Alignments;
    QList<TKVInterfaceDataType> Types;
    // Columns with a display format: their unformatted cells are that format's text.
    QList<bool> DisplayFormats;
    // What a formatted read gives for a stored value (a grid's display text); unset: as stored.
    std::function<QVariant(const QVariant &)> FormattedText;
    int Reads = 0;
};
