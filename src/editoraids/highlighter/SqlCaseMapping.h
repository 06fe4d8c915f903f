#pragma once

#include <QString>
#include <QStringView>

// Case changes that keep every position: each character (a surrogate pair as one code point)
// maps on its own, without the user's locale. A mapping that would change the length keeps
// the character unchanged.
QString CharwiseLowerCase(QStringView text);
QString CharwiseUpperCase(QStringView text);

// Lower-cases into an existing buffer (no allocation once it is large enough).
void CharwiseLowerCaseInto(QStringView text, QString &out);
