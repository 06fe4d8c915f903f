#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Searching from a position and splitting delimited text. Positions are 1-based.

// Position of the first Sub at or after Offset; 0 when Sub or Text is empty, Offset is
// below 1 or Sub cannot fit after Offset.
int PosFrom(const QString &Sub, const QString &Text, int Offset);
// PosFrom ignoring letter case (characters map one by one, so positions stay true).
int PosTextFrom(const QString &Sub, const QString &Text, int Offset);
// First occurrence of Sub in the NUL-terminated Text; null when either is empty or absent.
const QChar *FindSubStrPtr(const QChar *Text, const QChar *Sub);
int CountChar(const QString &Text, QChar C);

// The N-th field (from 1) of Text split at Separator; empty when there is none.
QString GetDelimitedField(const QString &Text, const QString &Separator, int N);
// Token from Cursor up to the next Separator; Cursor moves past it, or becomes 0 when no
// separator follows. False at once when Cursor is 0, and for an empty Text.
bool NextDelimitedToken(const QString &Text, const QString &Separator, int &Cursor, QString &Token);
// List is cleared and receives every token of Text, trimmed of blanks.
void SplitToStrings(const QString &Text, QChar Separator, QStringList &List);
// The lines of Text (CR, LF or CR LF); a final line break adds one empty line.
QStringList TextToStringArray(const QString &Text);
// The lines of Text, each with the break that ends it (CR LF, LF or CR; empty for a last line
// without one); a break at the very end adds no line.
QList<std::pair<QString, QString>> SplitLinesWithBreaks(const QString &Text);
QString GetListItemOrEmpty(const QStringList &List, int Index);
// The text after the first Delimiter; without one, Mode 0 gives Text, Mode 1 empty and
// Mode 2 raises Exception "No Delimiter Found.".
QString GetTextAfter(const QString &Text, const QString &Delimiter, int Mode);

// Words for script commands.

// Up to the first character at or below U+0020.
QString GetFirstWord(const QString &Text);
// Skips tab, LF, CR, space, quotes, parentheses and ";", then takes up to the next of these.
QString GetFirstBareWord(const QChar *Text);
// Everything after the first space or tab of the trimmed Text.
QString GetTextAfterFirstWord(const QString &Text);
bool IsAllDigits(const QString &Text);
// 1 both cases, 2 only lower, 3 only upper, 0 no ASCII letter. Mode 2 stops the scan at the
// first upper-case letter, Mode 3 at the first lower-case one.
int GetLetterCase(const QString &Text, int Mode);
