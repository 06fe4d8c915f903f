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

QString TextForFile(const QString &EditorText, int LineBreakFormat)
{
    QString lineBreak;
    switch (LineBreakFormat) {
    case 1:
        lineBreak = QStringLiteral("\n");
        break;
    case 2:
        lineBreak = QStringLiteral("\r");
        break;
    case 3:
        lineBreak = QString(QChar(0x2028));
        break;
    default:
        return EditorText;
    }
    QString text = EditorText;
    text.replace(QLatin1String("\r\n"), lineBreak);
    return text;
}

} // namespace ScriptFileEncoding
