#pragma once

#include "resultgrid/gridbase/GridIndexSet.h"

#include <QFlags>
#include <QString>
#include <QVariant>

#include <vector>

// Types shared by the result grid and its users.

enum TColIndexType
{
    citData,   // index counts all result columns in data order
    citDisplay // index counts the shown columns in display order
};

enum TAutoSizeType
{
    astTitle,
    astData,
    astBoth,
    astRowbarOnly
};

enum TAutoSizeUseRows
{
    asrAll,
    asrVisible
};

// Column selection wins over row selection, which wins over a cell range.
enum TSelectionType
{
    stNone,
    stRange,
    stCols,
    stRows
};

enum TDragState
{
    dsNone,
    dsCols,
    dsRows
};

enum TGridMode
{
    gmBrowse,
    gmEdit,
    gmEditInsert
};

enum TEditType
{
    etInsert,
    etUpdate,
    etDelete
};

enum class TEditContext
{
    ecUser,
    ecPaste
};

enum TSortDir
{
    sdNone,
    sdAsc,
    sdDesc
};

enum TColumnButtonStyle
{
    cbsNone,
    cbsEllipsis,
    cbsList,
    cbsListForce
};

enum TCopyOption
{
    coData = 1,
    coTitles = 2,
    coCSVFormat = 4,
    coStrictExcelFormat = 8
};
Q_DECLARE_FLAGS(TCopyOptions, TCopyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCopyOptions)

enum TPasteOption
{
    poCSVFormat = 1,
    poStrictExcelFormat = 2 // accepted; pasting reads it as plain TAB-separated text
};
Q_DECLARE_FLAGS(TPasteOptions, TPasteOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPasteOptions)

// Ascending display column or row numbers of a selection.
using TSelectionArray = std::vector<int>;

// A cell value from the data callback: a null QVariant is a database null, distinct from an
// empty text; anything else is text or a number.
using TCellValue = QVariant;

// Texts the grid shows in place of data.
namespace DataGridTexts {
inline const char *const NoRecords = "** No Records **";
inline const char *const CellError = "Error";
inline const char *const DataError = "*DataError*";
inline const char *const Pending = "Pending: ";
inline const char *const DatasetTruncated = "Dataset Truncated";
inline const char *const FinishEditFirst = "Please finish or cancel current edit.";
inline const char *const DeleteInsertRow = "Attempt to delete the insert row.";
} // namespace DataGridTexts
