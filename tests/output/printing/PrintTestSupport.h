#pragma once

#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <memory>

// The default QLocale switched for one test.
class TLocaleScope
{
public:
    explicit TLocaleScope(const QLocale &Locale) : m_saved(QLocale())
    {
        QLocale::setDefault(Locale);
    }
    ~TLocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// A PDF printer on US Letter, as printing uses it.
std::unique_ptr<QPrinter> MakePdfPrinter(const QString &FileName = {}, int Dpi = 1200);

// A grid of Rows x Cols whose cells read "r<row>c<col>", with counted cell reads.
class TFakeGrid : public IKVGridInterface
{
public:
    TFakeGrid(int Rows, int Cols, int ColWidthPx = 96)
        : m_rows(Rows), m_cols(Cols), m_width(ColWidthPx)
    {}
    QFont Font = QFont(QStringLiteral("Liberation Sans"), 9);
    int CellReads = 0;
    QList<int> Widths; // when set, each column's width in pixels

    bool IsTransposed() const override { return false; }
    QFont GetGridFont() const override { return Font; }
    int GetRowCount() const override { return m_rows; }
    int GetColCount() const override { return m_cols; }
    int GetColWidths(int ACol) const override
    {
        return Widths.isEmpty() ? m_width : Widths.value(ACol - 1);
    }
    TAlignment GetColAlignment(int) const override { return taLeftJustify; }
    QString GetHeading(int DisplayCol) override { return QStringLiteral("Head%1").arg(DisplayCol); }
    TAlignment GetHeadingAlignment(int) const override { return taLeftJustify; }
    TKVInterfaceDataType GetColDataType(int) const override { return idtString; }
    int GetColMaxLength(int, int) override { return 10; }
    QVariant GetCellData(int c, int r, bool) override { return GetCellText(c, r); }
    QString GetCellText(int DisplayCol, int DisplayRow) override
    {
        ++CellReads;
        return QStringLiteral("r%1c%2").arg(DisplayRow).arg(DisplayCol);
    }
    QString GetFieldName(int ACol) override { return GetHeading(ACol); }
    QVariant GetInsertStmtText(int c, int r, bool &DoQuoting) override
    {
        DoQuoting = true;
        return GetCellText(c, r);
    }

private:
    int m_rows, m_cols, m_width;
};

// Runs a poppler tool on a PDF; empty when the tool is missing.
QString RunPoppler(const QString &Tool, const QStringList &Args);
