#pragma once

#include <QString>

// Reads the legacy scrambled password form: hexadecimal digit pairs, the first a seed, each
// further one a byte of the password's ANSI text chained to the previous pair and mixed with
// the key. Empty for an empty text. A pair that is not hexadecimal, or a text of the seed
// alone, raises EConvertError.
QString LegacyDecryptString(const QString &text, const QString &key);
