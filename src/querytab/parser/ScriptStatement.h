#pragma once

// One statement of a parsed script and where it lies in the script text. Positions are
// 1-based UTF-16 indexes: the preamble (blank lines, comments, REM lines) runs from StartPos
// to FirstCharPos - 1, the statement text from FirstCharPos to EndPos, and the delimiter
// that ends it from EndPos + 1 to LastCharPos.
class TScriptStatement
{
public:
    enum TItemType
    {
        stUnknown,
        stSetDelim,
        stLocal,
        stSQL
    };

    int Index = 0;
    int StartPos = 0;
    int FirstCharPos = 0;
    int EndPos = 0;
    int LastCharPos = 0;
    TItemType ItemType = stUnknown;
    // COPY ... FROM STDIN: the data lines after the statement, up to its "\." line, belong
    // to it (0-based, DataEnd exclusive); LastCharPos then ends with that line.
    bool HasData = false;
    int DataStart = 0;
    int DataEnd = 0;
};
