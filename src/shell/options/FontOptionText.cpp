#include "FontOptionText.h"

#include "editoraids/editor/EditorFontFallback.h"
#include "foundation/CommaText.h"

#include <QStringList>

namespace FontOptionText {

QFont Drawn(const QString &Text, bool Editor)
{
    const QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    const int size = parts.value(1).toInt();
    const QFont stored(parts.value(0), size > 0 ? size : 10);
    return Editor ? InstalledEditorFont(stored) : InstalledFont(stored);
}

QString Shown(const QString &Text, bool Editor)
{
    QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    const QString face = Drawn(Text, Editor).family();
    if (parts.isEmpty())
        return face;
    if (parts.first() == face)
        return Text;
    parts[0] = face;
    return CommaTextJoin(parts, TCommaTextMode::NonStrict);
}

QString AfterChoice(const QString &Text, const QFont &Chosen, bool Editor)
{
    const QFont started = Drawn(Text, Editor);
    const int size = Chosen.pointSize() > 0 ? Chosen.pointSize() : 10;
    if (Chosen.family().compare(started.family(), Qt::CaseInsensitive) == 0 &&
        size == started.pointSize())
        return Text;
    QStringList parts = CommaTextSplit(Text, TCommaTextMode::NonStrict);
    while (parts.size() < 5)
        parts << (parts.size() < 2    ? QString()
                  : parts.size() == 2 ? QStringLiteral("[]")
                  : parts.size() == 3 ? QStringLiteral("clWindowText")
                                      : QStringLiteral("0"));
    parts[0] = Chosen.family();
    parts[1] = QString::number(size);
    return CommaTextJoin(parts, TCommaTextMode::NonStrict);
}

} // namespace FontOptionText
