#pragma once

#include "foundation/encoding/Encoding.h"

#include <QString>

// Encoding choices when a query tab saves its script.
namespace ScriptFileEncoding {

// What a file is written in: its own encoding, UTF-8 with byte-order mark when it has none.
TEncoding EncodingForSave(const TEncoding &FileEncoding);
// True when writing Text in Encoding would lose characters (ANSI has no place for them).
bool LosesText(const TEncoding &Encoding, const QString &Text);
// The encoding the Save As dialog starts on: for a file without one "ANSI" when the text fits
// the ANSI code page, else "UTF-8"; otherwise the encoding's display name.
QString SaveAsEncodingName(const TEncoding &FileEncoding, const QString &Text);

} // namespace ScriptFileEncoding
