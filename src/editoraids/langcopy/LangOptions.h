#pragma once

#include <QString>
#include <QStringList>

// How a delimiter (and, for C style, a backslash) inside the text is written in a literal.
enum TEscaping
{
    lceDouble, // the delimiter is doubled
    lceCStyle, // backslash escapes
    lceNone
};

// "Double Delimiter", "C-Style Escaping", "None": the names the dialog and the settings use.
QString EscapingName(TEscaping Value);
const QStringList &EscapingNames();
// False, Value untouched, for a text that is not exactly one of the names.
bool EscapingFromName(const QString &Name, TEscaping &Value);

// One language profile: how a line of SQL becomes a string literal of that language.
struct TLangOptions
{
    QString LangName;
    QString StringDelim;
    QString LineContinuation;
    TEscaping Escaping = lceCStyle;
};
