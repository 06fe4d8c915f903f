#pragma once

#include "CharSet.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// Trimming, quoting and widths. A blank is every character at or below U+0020.

QString TrimBlanks(const QString &Text);
QString TrimLeftBlanks(const QString &Text);
QString TrimRightBlanks(const QString &Text);

// Trailing blanks removed, then one final ";".
QString TrimTrailingSemicolon(const QString &Text);
// Removes members of Chars from the left end (Mode 0), the right end (1) or both (2).
QString TrimChars(const QString &Text, const TSysCharSet &Chars, int Mode);
QString DeleteChars(const QString &Text, const TSysCharSet &Chars);
// C removed at the start when present, then at the end when present.
QString StripOuterChar(const QString &Text, QChar C);
// When Text starts and ends with the same quote (' or "), the content of the literal that
// begins it with doubled quotes made single; otherwise Text unchanged.
QString DequoteString(const QString &Text);
// The content of the Quote literal that begins Text; Text unchanged when it does not start
// with Quote, or when the content is empty or unclosed and Text does not end with Quote.
QString DequoteWith(const QString &Text, QChar Quote);
// \n, \r, \t (either case) become LF, CR, TAB; any other escape is kept as written.
QString UnescapeControlChars(const QString &Text);

QString RightPad(const QString &Text, int Width);
QString LeftPad(const QString &Text, int Width, QChar C);
QString BoolToDigit(bool Value);
QString BoolToTrueFalse(bool Value);
// Two upper-case hexadecimal digits per byte.
QString BytesToHex(const QByteArray &Bytes);
