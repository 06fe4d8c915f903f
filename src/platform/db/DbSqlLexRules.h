#pragma once

#include <QString>
#include <QtGlobal>

// How a server reads the opaque parts of SQL text (string literals, quoted names, comments)
// besides the common ones ('...' with doubled quotes, N'...', "..." names, /* */ and "--"
// comments), and which semicolons its own client keeps inside a statement. Everything that
// splits or scans a script follows the rules of the server the program is logged in to; with
// no login the rules are the default ones below.
struct TSqlLiteralRules
{
    // $$...$$ and $tag$...$tag$ are literals (PostgreSQL). On other servers "$" is a name
    // character ($S$ is a name).
    bool DollarQuotes = true;
    // E'...' (not after a word character) is a literal in which a backslash escapes the next
    // character (PostgreSQL).
    bool EscapeStrings = false;
    // A backslash escapes the next character in '...' (MySQL and MariaDB unless the session has
    // NO_BACKSLASH_ESCAPES; PostgreSQL with standard_conforming_strings off).
    bool BackslashEscapes = false;
    // "..." is a string, read like '...' (MySQL and MariaDB without ANSI_QUOTES).
    bool DoubleQuotedStrings = false;
    // Q'x...x' and NQ'x...x' are literals (never on MySQL or MariaDB, where Q'...' is a name Q
    // and a string).
    bool QQuotes = true;
    // "#" opens a comment to the line end (MySQL, MariaDB).
    bool HashComments = false;
    // "--" opens a comment only before a blank, a control character or the end of the text
    // (MySQL, MariaDB: 1--1 is one minus minus one).
    bool DashCommentNeedsBlank = false;
    // `name`, a doubled backtick standing for one (MySQL, MariaDB, SQLite).
    bool BacktickNames = false;
    // [name], "]]" standing for one "]" (SQLite, SQL Server).
    bool BracketNames = false;
    // Block comments nest: each "/*" inside one needs its own "*/" (PostgreSQL).
    bool NestedComments = false;
    // "/*!...*/" and "/*M!...*/" are code the server runs, not comments (MySQL, MariaDB).
    bool VersionedComments = false;
    // A ";" inside parentheses does not end a statement (PostgreSQL's client: a rule's
    // DO (...; ...) actions).
    bool ParenthesizedSemicolons = false;
    // The BEGIN ... END body of CREATE [OR REPLACE] FUNCTION or PROCEDURE keeps its ";"
    // (PostgreSQL's client: BEGIN ATOMIC bodies).
    bool RoutineBodies = false;
    // The BEGIN ... END body of CREATE [TEMP] TRIGGER keeps its ";" (SQLite's client).
    bool TriggerBodies = false;
    // A lone CR ends a "--" or "#" comment as LF does (PostgreSQL). MySQL, MariaDB, SQLite and
    // Firebird's isql end one at LF only: a ";" after a lone CR is still in the comment.
    bool CrEndsLineComment = true;
    // A ":" directly after a name ends a label (MySQL, MariaDB: l1:LOOP), never opens a bind
    // variable.
    bool LabelColons = false;

    bool operator==(const TSqlLiteralRules &Other) const = default;

    // The rules with no login.
    static TSqlLiteralRules Default() { return {}; }
    // The usual rules of a driver protocol name ("postgresql", "mysql", "firebird", ...; any
    // case), before the server's session settings are known. An empty or unknown name (ODBC
    // reaches servers of any kind) gives the default rules.
    static TSqlLiteralRules ForProtocol(const QString &Protocol);
    // The rules of a server by the product name an ODBC driver reports ("SQLite",
    // "PostgreSQL", ...); an unknown product gives the default rules.
    static TSqlLiteralRules ForProduct(const QString &Product);

    // The rules as bits (for a value shared between threads) and back.
    quint32 Bits() const;
    static TSqlLiteralRules FromBits(quint32 Bits);
};
