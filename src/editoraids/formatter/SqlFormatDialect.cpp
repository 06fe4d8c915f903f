#include "SqlFormatDialect.h"

TSqlFormatDialect TSqlFormatDialect::ForProtocol(const QString &Protocol)
{
    const auto Is = [&Protocol](const char16_t *Name) {
        return Protocol.compare(QStringView(Name), Qt::CaseInsensitive) == 0;
    };
    TSqlFormatDialect D;
    D.Literals = TSqlLiteralRules::ForProtocol(Protocol);
    if (Is(u"postgresql")) {
        D.QQuotes = false;
        D.UnicodeStrings = true;
        D.NestedComments = true;
    } else if (Is(u"mysql") || Is(u"mariadb")) {
        D.QQuotes = false;
        D.BacktickNames = true;
        D.HashComments = true;
        D.DashCommentNeedsBlank = true;
    } else if (Is(u"firebird")) {
        D.QQuotes = true;
    } else if (Is(u"odbc") || Is(u"odbc_w")) {
        // Any server may answer: the quoted names of the common ones.
        D.QQuotes = false;
        D.BacktickNames = true;
        D.BracketNames = true;
    }
    return D;
}
