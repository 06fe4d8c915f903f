#include "SpoolLineSink.h"

#include "platform/KeptBytesUtf8.h"

void TSpoolLineSink::AddUtf8(const char *Data, qsizetype Len)
{
    // Plain ASCII, nearly every cell of a result, is widened in place.
    for (qsizetype i = 0; i < Len; ++i) {
        if (static_cast<unsigned char>(Data[i]) >= 0x80) {
            FLine.append(KeptBytesUtf8::Decode(QByteArrayView(Data, Len)));
            return;
        }
    }
    FLine.append(QLatin1StringView(Data, Len));
}
