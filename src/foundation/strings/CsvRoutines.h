#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Joining lists and comma-separated lines with double-quote quoting.

// The non-empty Items joined by Separator; with NoDuplicates only the first of texts that
// are equal ignoring ASCII case is kept.
QString JoinStrings(const QString &Separator, const QStringList &Items, bool NoDuplicates);
// List is padded with empty items to FieldCount (the caller's list changes), then joined by
// ",". An item is quoted when QuoteAll is set, when it holds a comma or a double quote, or,
// for the first item only, when it begins with "ID" in any case.
QString StringsToCSVLine(QStringList &List, int FieldCount, bool QuoteAll);
// SplitQuotedLine(Line, ',', '"', List).
void CSVLineToStrings(const QString &Line, QStringList &List);
// List is cleared and receives the fields of Line: Delimiter outside Quote pairs ends a
// field; a field that begins with Quote loses its first and its last character (an unclosed
// quote at the line's end keeps the rest whole); two Quote characters in a row stand for
// one. A final Delimiter adds a last, empty field.
void SplitQuotedLine(const QString &Line, QChar Delimiter, QChar Quote, QStringList &List);
