#pragma once

#include "output/spreadsheet/SpreadExport.h"

#include <memory>

class TWorkbook;

// Writes the grid range into a workbook file of its own, without any spreadsheet program: a
// new .xlsx or .xls, or an existing .xlsx filled as a template. The file's format follows the
// target's name: ".xlsx" in any case is Office Open XML, any other name Excel 97-2003.
// Everything that can be refused (start cell, target, template, sheet limits, sheet name) is
// refused before the workbook is touched; the target is replaced only when the workbook was
// written whole.
class TNativeExcelExport : public TSpreadExport
{
public:
    TNativeExcelExport();
    ~TNativeExcelExport() override;

    void Execute() override;

    // Sheet rows past this one do not widen the columns.
    static constexpr int AutoFitLastRow = 1000;

    // Whether a target of this name is written as Office Open XML.
    static bool IsXlsxName(const QString &Filename);
    // Whether a file of this name can serve as a template (.xlsx, .xlsm, .xltx, .xltm).
    static bool IsXlsxTemplateName(const QString &Filename);

private:
    void CheckTarget(bool Xlsx) const;
    std::unique_ptr<TWorkbook> OpenWorkbook(bool Xlsx) const;
    int ChooseSheet(TWorkbook &Book) const;
    void WriteSQLSheet(TWorkbook &Book) const;
};
