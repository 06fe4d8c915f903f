// libFuzzer target for the SQL formatter and its validation. The first byte picks the login's
// dialect and the layout settings; the rest is the statement (one byte per character, or
// UTF-16 units when the byte is odd). Invariants: nothing crashes or reads out of bounds, an
// accepted layout differs from the input only in blanks, and formatting it again changes
// nothing.

#include "../editoraids/FormatterSettingBits.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 3)
        return 0;
    const uint8_t Mode = Data[0];
    const uint8_t Bits = Data[1];
    Data += 2;
    Size -= 2;
    const size_t Length = (Mode & 1) ? Size / 2 : Size;
    QString Text(qsizetype(Length), Qt::Uninitialized);
    for (size_t I = 0; I < Length; ++I)
        Text[qsizetype(I)] = (Mode & 1) ? QChar(char16_t(Data[2 * I] | (Data[2 * I + 1] << 8)))
                                        : QChar(char16_t(Data[I]));

    static const char *const Protocols[] = {"", "postgresql", "mysql", "firebird", "odbc"};
    const TKSQLFormatter F =
        FormatterFromBits(Bits & 127, (Mode >> 4) % 5 - 1, Bits & 128 ? 20 : 80,
                          QString::fromLatin1(Protocols[(Mode >> 1) % 5]));

    QString Once;
    const bool Done = F.FormatSQLStatement(Text, Once);
    Check(Done || Once == Text);
    if (!Done || !F.ValidateFormatting(Text, Once))
        return 0;
    Check(WithoutBlanks(Once) == WithoutBlanks(Text));
    QString Twice;
    Check(F.FormatSQLStatement(Once, Twice));
    Check(F.ValidateFormatting(Once, Twice));
    Check(Twice == Once);
    return 0;
}
