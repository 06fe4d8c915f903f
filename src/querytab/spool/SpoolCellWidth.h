#pragma once

#include "resultgrid/simpleds/CellTextSink.h"

#include <QtGlobal>

// Takes the length of the text a column reader writes for a cell (in UTF-16 units, as the
// spool writers pad), without building the text where it is plain ASCII.
class TSpoolCellWidth final : public ICellTextSink
{
public:
    qsizetype Width = 0;

    void AddNull() override { Width = 0; }
    void AddText(QStringView Text) override { Width = Text.size(); }
    void AddUtf8(const char *Data, qsizetype Len) override;
};
