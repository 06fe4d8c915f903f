#pragma once

#include <QString>
#include <QStringView>

// Case changes that keep every character at its position: each character (a surrogate pair
// counts as one) maps on its own, so "ß" stays "ß" and the length never changes. They do
// not depend on the user's locale.
QString UpperCasePositional(QStringView text);
QString LowerCasePositional(QStringView text);

// Only A-Z and a-z fold.
QChar AsciiUpperChar(QChar c);
QString UpperCaseAscii(QStringView text);
bool SameTextAscii(QStringView a, QStringView b);
