#include "ScriptFileEncoding.h"

#include "foundation/encoding/EncodingManager.h"
#include "foundation/strings/TextFiles.h"

namespace ScriptFileEncoding {

TEncoding EncodingForSave(const TEncoding &FileEncoding)
{
    return FileEncoding.isNull() ? TEncoding::UTF8() : FileEncoding;
}

bool LosesText(const TEncoding &Encoding, const QString &Text)
{
    return Encoding.kind() == TEncoding::Kind::Ansi && !IsAnsiCompatible(Text);
}

QString SaveAsEncodingName(const TEncoding &FileEncoding, const QString &Text)
{
    if (FileEncoding.isNull())
        return IsAnsiCompatible(Text) ? QStringLiteral("ANSI") : QStringLiteral("UTF-8");
    return EncodingManager.GetEncodingDisplayName(FileEncoding);
}

} // namespace ScriptFileEncoding
