#include "LegacyCrypt.h"

#include "foundation/encoding/Encoding.h"

#include "platform/Exception.h"

#include <cctype>

namespace {

// A text of one or two hexadecimal digits, as the stored form has them.
int hexValue(const QByteArray &digits)
{
    bool ok = false;
    const int value = digits.isEmpty() ? 0 : digits.toInt(&ok, 16);
    bool allHex = !digits.isEmpty();
    for (char c : digits)
        allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok || !allHex)
        throw EConvertError(
            QStringLiteral("'$%1' is not a valid integer value").arg(QString::fromLatin1(digits)));
    return value;
}

} // namespace

QString LegacyDecryptString(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return {};
    const QByteArray source = TEncoding::ANSI().GetBytes(text);
    const QByteArray keyBytes = TEncoding::ANSI().GetBytes(key);
    if (keyBytes.isEmpty())
        throw EConvertError(QStringLiteral("The key of the legacy password form is empty."));

    int previous = hexValue(source.left(2));
    qsizetype keyPos = 0; // 1-based position of the key byte last used
    QByteArray out;
    // The first pair after the seed is always read (a text of the seed alone fails here);
    // further pairs only while they start before the last character.
    qsizetype pos = 3;
    do {
        const int d = hexValue(source.mid(pos - 1, 2));
        keyPos = keyPos < keyBytes.size() ? keyPos + 1 : 1;
        const int f = d ^ uint8_t(keyBytes[keyPos - 1]);
        out.append(char(f > previous ? f - previous : f - previous + 255));
        previous = d;
        pos += 2;
    } while (pos < source.size());
    return TEncoding::ANSI().GetString(out);
}
