#pragma once

#include "resultgrid/simpleds/CellTextSink.h"

#include <QString>

// Appends the cells a column reader writes to a line of the spool writers, as the per-cell
// texts read: the row store's bytes decoded keeping stray bytes, a null as no text.
class TSpoolLineSink final : public ICellTextSink
{
public:
    explicit TSpoolLineSink(QString &Line) : FLine(Line) {}
    void AddNull() override {}
    void AddText(QStringView Text) override { FLine.append(Text); }
    void AddUtf8(const char *Data, qsizetype Len) override;

private:
    QString &FLine;
};
