#pragma once

#include <QString>

// Tests on a statement and editor aids.

// Whether the statement's first word (comments and leading punctuation passed) makes it a
// row-returning query: SELECT or WITH; for any protocol but "ORACLE" also SHOW, EXPLAIN and
// DESC ... DESCRIBE. Case folds for ASCII letters only, whatever the user's locale.
bool IsRowReturningStatement(const QString &Statement, const QString &Protocol);

// 1-based position of the last "(" not closed before the end of Text, or 0.
int FindUnmatchedOpenParen(const QString &Text);

// The identifier that ends Text, with a part quoted in Quote (or double quotes) taken whole.
// Upper-cased (ASCII letters) unless it holds a quote or KeepCase is set.
QString GetTrailingIdentifier(const QString &Text, bool KeepCase, QChar Quote = u'"');
