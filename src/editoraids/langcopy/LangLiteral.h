#pragma once

#include "LangOptions.h"

#include <QString>
#include <QStringList>

// The text work of language copy and paste, free of editors and the clipboard.
namespace LangLiteral {

// Lines as a text list holds them: split at CR LF, LF or CR; a final line break adds no line.
QStringList SplitLines(const QString &Text);

// One line escaped for a literal: doubled delimiter, or backslashes doubled and then the
// delimiter escaped, or unchanged.
QString EscapeLine(const QString &Line, const QString &Delim, TEscaping Escaping);

// An escaped line as a literal: the last line alone in delimiters, every other one with a
// blank inside the closing delimiter (so the words of two lines stay apart) and the
// continuation after it.
QString WrapLine(const QString &Escaped, const QString &Delim, const QString &Continuation,
                 bool Last);

// SQL as literal lines: each line trimmed on the right, escaped and wrapped; every line, the
// last included, ends with CR LF. A line that ends inside a quoted literal or name keeps its
// blanks and its own line break, and gets no separating blank: they are the literal's.
QString CopyText(const QString &Sql, const TLangOptions &Lang);

// Literal lines back to SQL, the inverse of CopyText: each line trimmed, its opening
// delimiter (a one-character delimiter) and everything from its last delimiter character on
// removed, then unescaped in one left-to-right pass and trimmed on the right; every line ends
// with CR LF. A line that ends inside a quoted literal or name keeps its blanks and the
// clipboard line's own break.
QString PasteText(const QString &Source, const TLangOptions &Lang);

// The backslash escapes of a C-style literal undone in one pass: a backslash followed by a
// backslash or by the delimiter stands for that; any other backslash stays as written.
QString UnescapeCStyle(const QString &Text, const QString &Delim);

} // namespace LangLiteral
