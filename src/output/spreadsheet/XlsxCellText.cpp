/*
 * Turns cell texts and numbers into the characters an .xlsx part can hold. Characters XML refuses
 * become "_xHHHH_", and text that already looks like such an escape has its first underscore
 * escaped, so a reader gets back what was put in. EscapeXString does only that and leaves markup
 * characters alone, while AppendXlsxCellText also escapes markup and encodes UTF-8 in a single
 * pass.
 */
#include "output/spreadsheet/XlsxCellText.h"

#include <charconv>

namespace {

bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The caller has already found the underscore at i. The length test comes first and covers the
// reads after it, as the pattern is seven characters long.
bool LooksLikeEscape(QStringView Text, qsizetype i)
{
    return i + 6 < Text.size() && Text[i + 1] == u'x' && IsHex(Text[i + 2].unicode()) &&
           IsHex(Text[i + 3].unicode()) && IsHex(Text[i + 4].unicode()) &&
           IsHex(Text[i + 5].unicode()) && Text[i + 6] == u'_';
}

// Characters XML does not take, as "_xHHHH_" (a carriage return is a character reference).
bool NeedsEscape(char16_t u)
{
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
}

// Four hex digits, highest first: 0x0B gives "_x000B_".
void AppendEscape(QByteArray &Out, char16_t u)
{
    static const char hex[] = "0123456789ABCDEF";
    const char e[] = {'_',         'x', hex[(u >> 12) & 15], hex[(u >> 8) & 15], hex[(u >> 4) & 15],
                      hex[u & 15], '_'};
    Out.append(e, sizeof e);
}

} // namespace

QString EscapeXString(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text.at(i).unicode();
        if (u == u'_' && LooksLikeEscape(Text, i)) {
            // Only the underscore is replaced and the rest follows unchanged: "_x0041_" becomes
            // "_x005F_x0041_".
            out += QStringLiteral("_x005F_");
        } else if (NeedsEscape(u)) {
            QByteArray e;
            AppendEscape(e, u);
            out += QLatin1String(e);
        } else {
            out += QChar(u);
        }
    }
    return out;
}

void AppendXlsxCellText(QByteArray &Out, QStringView Text)
{
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Text[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case u'&':
                Out.append("&amp;", 5);
                break;
            case u'<':
                Out.append("&lt;", 4);
                break;
            case u'>':
                Out.append("&gt;", 4);
                break;
            case u'\r': // as a character, a reader would take it (and CR LF) for a line feed
                Out.append("&#13;", 5);
                break;
            case u'_':
                if (LooksLikeEscape(Text, i))
                    Out.append("_x005F", 6);
                Out.append('_');
                break;
            default:
                if (NeedsEscape(u))
                    AppendEscape(Out, u);
                else
                    Out.append(char(u));
            }
        } else if (u < 0x800) {
            // Two bytes, with the upper five bits in the first: U+00E9 gives C3 A9.
            Out.append(char(0xC0 | (u >> 6)));
            Out.append(char(0x80 | (u & 0x3F)));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && Text[i + 1].isLowSurrogate()) {
            // The ++i consumes the low half, so the loop does not meet it again as a lone
            // surrogate. D83D DE00 is U+1F600 and gives F0 9F 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, Text[++i].unicode());
            const char b[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                              char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            Out.append(b, sizeof b);
        } else if (QChar::isSurrogate(u) || NeedsEscape(u)) {
            // A lone surrogate has no UTF-8 form; XML takes neither it nor U+FFFE, U+FFFF.
            AppendEscape(Out, u);
        } else {
            const char b[] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                              char(0x80 | (u & 0x3F))};
            Out.append(b, sizeof b);
        }
    }
}

void AppendXlsxNumber(QByteArray &Out, double Value)
{
    char buffer[32];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // whatever the locale. That takes at most 24 characters, so the buffer suffices and the error
    // code is not looked at. 1e300 comes out as "1e+300" and is stored as "1E+300".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    for (char *p = buffer; p != r.ptr; ++p)
        if (*p == 'e')
            *p = 'E';
    Out.append(buffer, r.ptr - buffer);
}
