#include "SpoolLineSink.h"

#include "platform/KeptBytesUtf8.h"

void TSpoolLineSink::AddUtf8(const char *Data, qsizetype Len)
{
    // Plain ASCII, nearly every cell of a result, is widened straight into the line.
    const qsizetype at = FLine.size();
    FLine.resize(at + Len);
    char16_t *out = reinterpret_cast<char16_t *>(FLine.data()) + at;
    for (qsizetype i = 0; i < Len; ++i) {
        const auto c = static_cast<unsigned char>(Data[i]);
        if (c >= 0x80) {
            FLine.resize(at);
            FLine.append(KeptBytesUtf8::Decode(QByteArrayView(Data, Len)));
            return;
        }
        out[i] = c;
    }
}
