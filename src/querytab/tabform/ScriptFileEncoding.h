#pragma once

#include "foundation/encoding/Encoding.h"

#include <QString>

// Encoding choices when a query tab saves its script.
namespace ScriptFileEncoding {

// What a file is written in: its own encoding, UTF-8 with byte-order mark when it has none.
TEncoding EncodingForSave(const TEncoding &FileEncoding);
// What writing Text in Encoding would do to it, read back as the program reads files.
enum class TSaveRisk
{
    None,
    LosesCharacters,   // ANSI has no place for some characters: they would become "?"
    ReadsBackAsUtf8,   // the ANSI bytes also form UTF-8, and a file is read so when it is opened
    StrayBytesInUtf16, // bytes that are no text have no place in UTF-16
};
TSaveRisk SaveRisk(const TEncoding &Encoding, const QString &Text);
// The encoding the Save As dialog starts on: for a file without one "ANSI" when the text fits
// the ANSI code page, else "UTF-8"; otherwise the encoding's display name.
QString SaveAsEncodingName(const TEncoding &FileEncoding, const QString &Text);

} // namespace ScriptFileEncoding
