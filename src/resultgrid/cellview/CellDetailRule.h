#pragma once

#include "platform/db/DbTypes.h"
#include "resultgrid/cellview/TextViewRender.h"

#include <QString>

// Which viewer a cell's value goes to, by its field's type; and whether a short text opens
// in the web browser. No widgets.
class TCellDetailRule
{
public:
    // What the text viewer is given: the field's own bytes, or the cell's display text as
    // UTF-16 little-endian bytes.
    struct TTextViewChoice
    {
        bool FieldBytes = false;
        TTextViewKind View = tvkText;
        bool operator==(const TTextViewChoice &) const = default;
    };

    // Large objects are tested for a picture first: ftBlob, ftOraBlob, ftMemo, ftWideMemo,
    // ftOraClob.
    static bool IsLargeObject(TFieldType Type);
    // Short text fields may hold a web address.
    static bool IsShortText(TFieldType Type);
    static TTextViewChoice TextViewFor(TFieldType Type);

    // Only an address that QUrl accepts in strict mode, with the scheme http or https and a
    // host, opens in the browser; the text is taken trimmed. Anything else (also "httpx:..."
    // or an address with blanks inside) goes to the text viewer.
    static bool IsBrowserUrl(const QString &Text);
};
