#include "SqlFormatDialect.h"

TSqlFormatDialect TSqlFormatDialect::ForProtocol(const QString &Protocol)
{
    const auto Is = [&Protocol](const char16_t *Name) {
        return Protocol.compare(QStringView(Name), Qt::CaseInsensitive) == 0;
    };
    TSqlFormatDialect D;
    D.Literals = TSqlLiteralRules::ForProtocol(Protocol);
    if (Is(u"postgresql")) {
        // q'...' is a name q and a literal there: its blanks stay opaque either way.
        D.Literals.QQuotes = false;
        D.UnicodeStrings = true;
        D.NestedComments = true;
    } else if (Is(u"odbc") || Is(u"odbc_w")) {
        // Any server may answer: the quoted names of the common ones.
        D.Literals.QQuotes = false;
        D.Literals.BacktickNames = true;
        D.Literals.BracketNames = true;
    }
    return D;
}
