/*
 * Picks the encoding for writing a script and tells what that encoding would do to its text.
 * SaveAsEncodingName builds on SaveRisk, so the suggested name follows the same checks.
 */
#include "ScriptFileEncoding.h"

#include "foundation/encoding/EncodingManager.h"
#include "foundation/strings/TextFiles.h"
#include "platform/KeptBytesUtf8.h"

namespace ScriptFileEncoding {

TEncoding EncodingForSave(const TEncoding &FileEncoding)
{
    return FileEncoding.isNull() ? TEncoding::UTF8() : FileEncoding;
}

TSaveRisk SaveRisk(const TEncoding &Encoding, const QString &Text)
{
    // Lost characters are tested first, as the bytes of a text that does not fit no longer stand
    // for it. The second test catches the likes of "Ã©", in Windows-1252 the bytes C3 A9, which
    // are also UTF-8 for "é".
    if (Encoding.kind() == TEncoding::Kind::Ansi) {
        if (!IsAnsiCompatible(Text))
            return TSaveRisk::LosesCharacters;
        if (KeptBytesUtf8::HoldsMultiByteSequence(Encoding.GetBytes(Text)))
            return TSaveRisk::ReadsBackAsUtf8;
    }
    if (Encoding.IsUTF16() && KeptBytesUtf8::HoldsKeptBytes(Text))
        return TSaveRisk::StrayBytesInUtf16;
    return TSaveRisk::None;
}

QString SaveAsEncodingName(const TEncoding &FileEncoding, const QString &Text)
{
    if (FileEncoding.isNull())
        return SaveRisk(TEncoding::ANSI(), Text) == TSaveRisk::None ? QStringLiteral("ANSI")
                                                                    : QStringLiteral("UTF-8");
    return EncodingManager.GetEncodingDisplayName(FileEncoding);
}

} // namespace ScriptFileEncoding
