#pragma once

#include <QString>
#include <QStringList>

// How the logged-in server reads literals.
enum class TSqlLiteralStyle
{
    Standard,   // '' doubles a quote; X'..' for bytes; char() and || (SQLite)
    MySQL,      // no backslash in any literal: char() in concat(); X'..'
    PostgreSQL, // a value with a backslash as E'..'; decode('..', 'hex') for bytes
    Firebird,   // as Standard, _utf8 x'..' for texts with line breaks; TRUE/FALSE
};

// Values as the literals of an INSERT script, which the server's own command-line client reads
// back exactly in any session. A client reads its input line by line: a CR before a line end
// is lost, and a NUL ends the text or the file. Those characters are written as character
// functions or hexadecimal literals, never raw. A literal reads the same whatever the replaying
// session's modes (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings).
namespace InsertValueLiterals {

// Text as one expression of Style.
QString Text(const QString &Value, TSqlLiteralStyle Style);

// The parts of a long value, each an expression the server takes on its own (Firebird reads
// no literal past 64 KB and no concatenation of strings past that); one part elsewhere.
// Bytes arrive as hexadecimal text.
QStringList TextParts(const QString &Value, TSqlLiteralStyle Style);
QStringList ByteParts(const QString &Hex, TSqlLiteralStyle Style);

// Parts joined into one value: on Firebird, more than one part becomes a large object that
// grows past the string limits.
QString Join(const QStringList &Parts, TSqlLiteralStyle Style, bool Binary);
// Parts of a Firebird value as large objects, for Concat.
QStringList AsLargeObjects(const QStringList &Parts, bool Binary);
// Terms concatenated as Style does, in nested groups that keep the expression shallow.
QString Concat(const QStringList &Terms, TSqlLiteralStyle Style);

} // namespace InsertValueLiterals
