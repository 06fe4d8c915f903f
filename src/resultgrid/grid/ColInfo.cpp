/*
 * Copies a column's data index, field description and record-edit texts into another column object
 * member by member, so a member added to TColInfo stays behind until it is added here.
 */
#include "ColInfo.h"

void TColInfo::Assign(const TColInfo &Source)
{
    FDataCol = Source.FDataCol;
    FReadOnly = Source.FReadOnly;
    Alignment = Source.Alignment;
    CaptionAlignment = Source.CaptionAlignment;
    SortDir = Source.SortDir;
    FieldName = Source.FieldName;
    OldVariantValue = Source.OldVariantValue;
    OldEditValue = Source.OldEditValue;
    NewEditValue = Source.NewEditValue;
    NewEditFilename = Source.NewEditFilename;
    NewEditNull = Source.NewEditNull;
    NewEditHex = Source.NewEditHex;
    Modified = Source.Modified;
    DataType = Source.DataType;
    FieldCharLength = Source.FieldCharLength;
    DisplayFormatString = Source.DisplayFormatString;
    NullString = Source.NullString;
    Tag = Source.Tag;
    // Only the pointer is copied: both columns then refer to the same object, which neither owns.
    Obj = Source.Obj;
}
