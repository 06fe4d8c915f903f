/*
 * Sorts field types into groups and derives from them what the text viewer gets: field bytes shown
 * as hex or UTF-8, or the display text.
 */
#include "resultgrid/cellview/CellDetailRule.h"

#include <QUrl>

namespace {

bool IsMemo(TFieldType Type)
{
    return Type == ftMemo || Type == ftWideMemo || Type == ftOraClob;
}

bool IsVarBytes(TFieldType Type)
{
    return Type == ftVarBytes || Type == ftBytes;
}

} // namespace

bool TCellDetailRule::IsLargeObject(TFieldType Type)
{
    return Type == ftBlob || Type == ftOraBlob || IsMemo(Type);
}

bool TCellDetailRule::IsShortText(TFieldType Type)
{
    return Type == ftString || Type == ftFixedChar || Type == ftWideString ||
           Type == ftFixedWideChar || Type == ftGuid;
}

TCellDetailRule::TTextViewChoice TCellDetailRule::TextViewFor(TFieldType Type)
{
    if (IsVarBytes(Type))
        return {true, tvkHex};
    // Must come before the large object test, which is also true for memo types and would hand
    // them over as UTF-8 field bytes.
    if (IsMemo(Type) || IsShortText(Type))
        return {false, tvkText};
    if (IsLargeObject(Type))
        return {true, tvkUtf8};
    return {false, tvkText};
}

bool TCellDetailRule::IsBrowserUrl(const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl url(text, QUrl::StrictMode);
    // A bare word such as abc is a valid relative URL, so the host test is what rejects it.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
