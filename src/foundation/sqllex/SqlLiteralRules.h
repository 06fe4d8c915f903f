#pragma once

#include <QString>

// Which literal forms the SQL lexical routines know besides the common ones ('...' with
// doubled quotes, N'...', Q'x...x', NQ'x...x' and "..." names). They follow the server the
// program is logged in to; with no login the rules are the default ones below.
struct TSqlLiteralRules
{
    // $$...$$ and $tag$...$tag$ are literals (PostgreSQL). On other servers "$" is a name
    // character ($S$ is a name).
    bool DollarQuotes = true;
    // E'...' (not after a word character) is a literal in which a backslash escapes the next
    // character (PostgreSQL).
    bool EscapeStrings = false;
    // A backslash escapes the next character in '...' and "..." (MySQL, MariaDB).
    bool BackslashEscapes = false;

    bool operator==(const TSqlLiteralRules &Other) const = default;

    // The rules with no login.
    static TSqlLiteralRules Default() { return {}; }
    // The rules of a driver protocol name ("postgresql", "mysql", "firebird", ...; any case).
    // An empty or unknown name (ODBC reaches servers of any kind) gives the default rules.
    static TSqlLiteralRules ForProtocol(const QString &Protocol);
};

// The rules of the server the program is logged in to; the connection manager sets them at
// each login and logout. Readable from any thread.
TSqlLiteralRules SessionLiteralRules();
void SetSessionLiteralRules(const TSqlLiteralRules &Rules);
