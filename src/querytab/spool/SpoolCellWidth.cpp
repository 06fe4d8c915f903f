/*
 * Measures UTF-8 cells: pure ASCII is as wide as its byte count, and one byte from 0x80 up has the
 * whole cell decoded.
 */
#include "SpoolCellWidth.h"

#include "platform/KeptBytesUtf8.h"

void TSpoolCellWidth::AddUtf8(const char *Data, qsizetype Len)
{
    for (qsizetype i = 0; i < Len; ++i) {
        if (static_cast<unsigned char>(Data[i]) >= 0x80) {
            Width = KeptBytesUtf8::Decode(QByteArrayView(Data, Len)).size();
            return;
        }
    }
    Width = Len;
}
