#pragma once

#include <QString>
#include <QStringList>

// Comma text: a list of texts kept as one text, items joined by commas.
//
// Strict: an item is quoted (double quotes, inner quotes doubled) when it holds a comma, a double
// quote or U+0000; only commas separate items. The lists kept in the registry use it.
// Non-strict: characters U+0001..U+0020 also separate unquoted items and are skipped around
// items when reading; an item holding one of them is quoted when writing. Option values use it.
//
// One empty item is written as "" (two double quotes); an empty list as the empty text. On
// reading, a comma at the very end adds a last, empty item.
enum class TCommaTextMode
{
    Strict,
    NonStrict
};

QString CommaTextJoin(const QStringList &items, TCommaTextMode mode = TCommaTextMode::Strict);
QStringList CommaTextSplit(const QString &text, TCommaTextMode mode = TCommaTextMode::Strict);

// Shorthands for the two variants.
inline QString StrictCommaText(const QStringList &items)
{
    return CommaTextJoin(items, TCommaTextMode::Strict);
}
inline QStringList SplitStrictCommaText(const QString &text)
{
    return CommaTextSplit(text, TCommaTextMode::Strict);
}
