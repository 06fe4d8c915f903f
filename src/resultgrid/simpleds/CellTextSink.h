#pragma once

#include <QStringView>

// Where a column reader writes the text of one cell: the grid's text store of a copy, or a
// line of the spool writers. One call per cell.
class ICellTextSink
{
public:
    virtual void AddNull() = 0;
    virtual void AddText(QStringView text) = 0;
    // UTF-8 bytes, valid only during the call.
    virtual void AddUtf8(const char *data, qsizetype len) = 0;

protected:
    ~ICellTextSink() = default;
};
