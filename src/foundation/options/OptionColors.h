#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Colours as option values hold them: a colour name of the classic colour table ("clMaroon",
// "clWindowText", "clNone", ...) or a number in its notation, a decimal or "$"-prefixed
// hexadecimal 0x00BBGGRR value. System colour names map to the application palette; "clNone"
// and "clDefault" give an invalid QColor (no colour). Returns false when the text is neither.
bool TextToOptionColor(const QString &text, QColor &color);

// The text a colour option stores: the name of the classic colour table where the colour has
// one ("clMaroon"), "clNone" for no colour, else "$" and eight hexadecimal digits of 0x00BBGGRR.
QString OptionColorToText(const QColor &color);
// The names of the fixed colours of the classic table, in table order.
QStringList OptionColorNames();
