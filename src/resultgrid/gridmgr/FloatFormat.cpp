/*
 * Formats numbers by display patterns with up to three sections for positive, negative and zero
 * values. Doubles and decimal texts alike become a TDecimal, so rounding works on decimal digits
 * and long decimals lose none to binary floating point. FormatValue splits the pattern, picks the
 * section and passes it, parsed into tokens and counts, to Render, which rounds the value and
 * fills the placeholders. An empty pattern goes to GeneralText instead.
 */
#include "FloatFormat.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {
// |value| = 0.Digits × 10^Exp, Digits without leading zeros; empty Digits means zero.
struct TDecimal
{
    bool Negative = false;
    QString Digits;
    // Position of the decimal point relative to the start of Digits: 123.45 is "12345" with 3, and
    // 0.05 is "5" with -1.
    int Exp = 0;
};

// Brings a number to its one form without outer zeros. Dropping a leading zero moves the point, so
// Exp falls with it: "005" with 1 becomes "5" with -1. Trailing zeros carry no place value and
// leave Exp alone.
void Normalise(TDecimal &d)
{
    qsizetype lead = 0;
    while (lead < d.Digits.size() && d.Digits.at(lead) == QLatin1Char('0'))
        ++lead;
    d.Digits.remove(0, lead);
    d.Exp -= int(lead);
    while (d.Digits.endsWith(QLatin1Char('0')))
        d.Digits.chop(1);
    if (d.Digits.isEmpty())
        d.Exp = 0;
}

// Accepts an optional sign, digits with at most one point and an optional exponent. The point is a
// "." whatever the settings say. The whole trimmed text has to fit, and on failure *out is left
// untouched.
bool ParseDecimal(const QString &text, TDecimal *out)
{
    TDecimal d;
    qsizetype i = 0;
    const QString t = text.trimmed();
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        d.Negative = t.at(i++) == QLatin1Char('-');
    int intDigits = 0;
    bool anyDigit = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            d.Digits += c;
            anyDigit = true;
            if (!point)
                ++intDigits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    int exp10 = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        exp10 = t.mid(i + 1).toInt(&ok);
        if (!ok)
            return false;
        i = t.size();
    }
    if (i != t.size())
        return false;
    // For "1.5e3" this is 1 + 3 = 4, so the digits "15" mean 0.15 × 10^4 = 1500.
    d.Exp = intDigits + exp10;
    Normalise(d);
    *out = d;
    return true;
}

TDecimal FromDouble(double v)
{
    TDecimal d;
    // 15 significant digits: what a double holds exactly in decimal.
    ParseDecimal(QString::number(v, 'e', 14), &d);
    return d;
}

bool IsZero(const TDecimal &d)
{
    return d.Digits.isEmpty();
}

// Rounds half away from zero to keep `keep` digits in total (keep <= 0: only a carry can
// survive).
TDecimal RoundToDigits(TDecimal d, int keep)
{
    if (keep >= d.Digits.size())
        return d;
    if (keep < 0) {
        d.Digits.clear();
        Normalise(d);
        return d;
    }
    // With keep at 0 the first digit alone decides: 0.5 rounds up to 1 through the carry below,
    // and 0.4 becomes zero.
    const bool up = d.Digits.at(keep) >= QLatin1Char('5');
    d.Digits.truncate(keep);
    if (up) {
        int j = keep - 1;
        for (; j >= 0; --j) {
            if (d.Digits.at(j) == QLatin1Char('9')) {
                d.Digits[j] = QLatin1Char('0');
            } else {
                d.Digits[j] = QChar(d.Digits.at(j).unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit, so the number gains a place: 9.96 kept to two digits
        // goes from "99" to "00" and then "100" with Exp 2, which is 10.
        if (j < 0) {
            d.Digits.prepend(QLatin1Char('1'));
            ++d.Exp;
        }
    }
    Normalise(d);
    return d;
}

// Exp digits stand before the point, so 123.456 to 2 places keeps 3 + 2 = 5 digits and gives
// 123.46.
TDecimal RoundToPlaces(const TDecimal &d, int places)
{
    return RoundToDigits(d, d.Exp + places);
}

enum class TTok
{
    Literal,
    IntDigit,
    Point,
    FracDigit,
    Exponent
};

struct TToken
{
    TTok Kind;
    QString Text; // literal text, or "E+"/"e-" for the exponent
    bool Zero = false;
};

// One section of a pattern, ready for Render: the tokens in writing order, plus the counts that
// must be known before the first digit is written.
struct TSection
{
    QList<TToken> Tokens;
    // IntCount and FracCount are the placeholders on each side of the point. MinInt and FracZeros
    // are the digits that have to appear there even as zeros, and ExpDigits is the least width of
    // the exponent.
    int IntCount = 0, FracCount = 0, FracZeros = 0, MinInt = 0, ExpDigits = 0;
    bool Thousands = false, Scientific = false;
};

// Splits a section into tokens and counts. For "#,##0.0#" it finds IntCount 4, MinInt 1, FracCount
// 2, FracZeros 1 and Thousands set. After an exponent, further digit placeholders, points and
// commas are plain text.
TSection ParseSection(const QString &s)
{
    TSection sec;
    bool afterPoint = false;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            sec.Tokens.append({TTok::Literal, s.mid(i + 1, end - i - 1)});
            i = end;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !sec.Scientific) {
            const bool zero = c == QLatin1Char('0');
            if (afterPoint) {
                sec.Tokens.append({TTok::FracDigit, QString(), zero});
                ++sec.FracCount;
                if (zero)
                    sec.FracZeros = sec.FracCount; // zeros after a "#" still force the digit
            } else {
                if (zero && firstIntZero < 0)
                    firstIntZero = sec.IntCount;
                sec.Tokens.append({TTok::IntDigit, QString(), zero});
                ++sec.IntCount;
            }
        } else if (c == QLatin1Char('.') && !sec.Scientific) {
            // Only the first point makes a token; later ones are dropped.
            if (!afterPoint)
                sec.Tokens.append({TTok::Point, QString()});
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !sec.Scientific) {
            // A comma writes nothing itself, and its place in the section does not matter.
            sec.Thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !sec.Scientific &&
                   i + 1 < s.size() &&
                   (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
            sec.Scientific = true;
            sec.Tokens.append({TTok::Exponent, s.mid(i, 2)});
            i += 2;
            while (i < s.size() && s.at(i) == QLatin1Char('0') && sec.ExpDigits < 4) {
                ++sec.ExpDigits;
                ++i;
            }
            // Steps back onto the last character used, because the loop's own increment follows.
            --i;
        } else {
            sec.Tokens.append({TTok::Literal, QString(c)});
        }
    }
    // From the first "0" on, all integer places are forced, even those written as "#": "0##" gives
    // 3.
    sec.MinInt = firstIntZero < 0 ? 0 : sec.IntCount - firstIntZero;
    return sec;
}

// Cuts the pattern at semicolons outside quotes. The quotes stay in the pieces, because
// ParseSection needs them to recognise literals.
QStringList SplitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Appended even when empty, so the list has at least one entry and callers may read the first
    // one unchecked.
    out << cur;
    return out;
}

QString GeneralText(const TDecimal &d, const TFormatSettings &fs)
{
    if (IsZero(d))
        return QStringLiteral("0");
    // The choice of form below uses the rounded number, since a carry can raise Exp.
    const TDecimal r = RoundToDigits(d, 15);
    QString out;
    const int n = int(r.Digits.size());
    // 0.00001 has Exp -4 and is still written out, while 0.000001 has -5 and becomes 1E-06. At the
    // upper end, a number with 16 integer digits is the first to change form.
    if (r.Exp > 15 || r.Exp < -4) { // scientific, as the general form does for far values
        out = r.Digits.left(1);
        if (n > 1)
            out += fs.DecimalSeparator + r.Digits.mid(1);
        const int e = r.Exp - 1;
        out += (e < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QString::number(std::abs(e)).rightJustified(2, QLatin1Char('0'));
    } else if (r.Exp <= 0) {
        out = QStringLiteral("0") + fs.DecimalSeparator + QString(-r.Exp, QLatin1Char('0')) +
              r.Digits;
    } else if (n <= r.Exp) {
        out = r.Digits + QString(r.Exp - n, QLatin1Char('0'));
    } else {
        out = r.Digits.left(r.Exp) + fs.DecimalSeparator + r.Digits.mid(r.Exp);
    }
    return (r.Negative ? QStringLiteral("-") : QString()) + out;
}

// Writes the value into one section, first preparing the integer and fraction digits and then
// walking the tokens. It ignores the value's own sign; withSign puts a minus before everything,
// literals included, so -5 in "$0" gives "-$5".
QString Render(const TSection &sec, const TDecimal &value, bool withSign, const TFormatSettings &fs)
{
    QString intDigits, fracDigits;
    int exponent = 0;
    if (sec.Scientific) {
        const int intCount = sec.IntCount;
        TDecimal r = RoundToDigits(value, intCount + sec.FracCount);
        // The integer placeholders take the leading digits and the exponent makes up the
        // difference: 12345 in "0.00E+00" keeps "123", gets 5 - 1 = 4 and shows as 1.23E+04. Zero
        // keeps exponent 0.
        if (!IsZero(r))
            exponent = r.Exp - intCount;
        QString all = r.Digits.leftJustified(intCount + sec.FracCount, QLatin1Char('0'));
        intDigits = all.left(intCount);
        fracDigits = all.mid(intCount);
        while (intDigits.startsWith(QLatin1Char('0')) && intDigits.size() > sec.MinInt)
            intDigits.remove(0, 1);
    } else {
        const TDecimal r = RoundToPlaces(value, sec.FracCount);
        if (r.Exp > 0)
            intDigits = r.Digits.left(r.Exp).leftJustified(r.Exp, QLatin1Char('0'));
        const int fracStart = r.Exp;
        for (int k = 0; k < sec.FracCount; ++k) {
            // The index is negative for zeros right behind the point: 0.05 has Exp -1, so its
            // first decimal is a filled-in 0 and its second is the 5.
            const int idx = fracStart + k;
            fracDigits += idx >= 0 && idx < r.Digits.size() ? r.Digits.at(idx) : QLatin1Char('0');
        }
    }
    // Drops trailing zeros that only "#" places would show: 1.5 in "0.0##" stays 1.5.
    while (fracDigits.size() > sec.FracZeros && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    if (intDigits.size() < sec.MinInt)
        intDigits = intDigits.rightJustified(sec.MinInt, QLatin1Char('0'));

    QString out;
    const int len = int(intDigits.size());
    auto emitDigit = [&](int j) {
        out += intDigits.at(j);
        // Groups are counted from the right, so 1234567 gets separators after the 1 and the 4.
        const int remaining = len - 1 - j;
        if (sec.Thousands && remaining > 0 && remaining % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intSeen = 0, fracSeen = 0;
    bool intDone = sec.IntCount == 0;
    for (const TToken &t : sec.Tokens) {
        switch (t.Kind) {
        case TTok::Literal:
            out += t.Text;
            break;
        case TTok::IntDigit: {
            const int k = intSeen++;
            // The first placeholder also writes the surplus digits: 123 in "0-0" gives "12-3".
            // When the number is shorter than the placeholders, shift is negative and the leading
            // ones write nothing.
            const int shift = len - sec.IntCount; // digits beyond the placeholders
            if (k == 0)
                for (int j = 0; j < shift; ++j)
                    emitDigit(j);
            const int j = k + shift;
            if (j >= 0)
                emitDigit(j);
            break;
        }
        case TTok::Point:
            // A section such as ".00" has no integer placeholder, so the integer digits are
            // written here: 12.5 gives 12.50.
            if (intDone && sec.IntCount == 0)
                for (int j = 0; j < len; ++j)
                    emitDigit(j);
            intDone = false;
            // The separator goes away with the last decimal, so 3 in "0.##" is "3".
            if (!fracDigits.isEmpty())
                out += fs.DecimalSeparator;
            break;
        case TTok::FracDigit:
            if (fracSeen < fracDigits.size())
                out += fracDigits.at(fracSeen);
            ++fracSeen;
            break;
        case TTok::Exponent:
            out += t.Text.at(0);
            // A minus is shown in either exponent form, a plus only when the pattern asks for it
            // with "E+".
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.Text.at(1) == QLatin1Char('+'))
                out += QLatin1Char('+');
            out +=
                QString::number(std::abs(exponent)).rightJustified(sec.ExpDigits, QLatin1Char('0'));
            break;
        }
    }
    return withSign ? QStringLiteral("-") + out : out;
}

bool HasPlaceholder(const TSection &sec)
{
    return sec.IntCount + sec.FracCount > 0;
}

QString FormatValue(const QString &format, const TDecimal &value, const TFormatSettings &fs)
{
    if (format.isEmpty())
        return GeneralText(value, fs);
    const QStringList parts = SplitSections(format);
    const TSection positive = ParseSection(parts.at(0));
    // An empty section counts as missing, so "0;;" shows negative numbers through the first
    // section.
    const bool hasNegative = parts.size() > 1 && !parts.at(1).isEmpty();
    const bool hasZero = parts.size() > 2 && !parts.at(2).isEmpty();
    const TSection chosen = value.Negative && hasNegative ? ParseSection(parts.at(1)) : positive;
    // A value that rounds to nothing in its section counts as zero.
    const TDecimal rounded = chosen.Scientific ? value : RoundToPlaces(value, chosen.FracCount);
    // The zero test comes before the sign is looked at: -0.004 in "0.00" rounds to nothing and
    // shows as 0.00 without a minus. Scientific sections skip the rounding, because they keep
    // small values visible.
    if (IsZero(rounded)) {
        TDecimal zero;
        return Render(hasZero ? ParseSection(parts.at(2)) : positive, zero, false, fs);
    }
    if (!value.Negative)
        return Render(positive, value, false, fs);
    // A negative section brings its own marks, so no sign is added: -5 in "0;(0)" gives "(5)".
    if (hasNegative)
        return Render(chosen, value, false, fs);
    // No own section: the positive one with a minus sign (only where a digit is shown).
    return Render(positive, value, HasPlaceholder(positive), fs);
}
} // namespace

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    // NaN and infinity have no decimal digits for ParseDecimal to read, so they are answered
    // before the conversion.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return FormatValue(format, FromDouble(value), fs);
}

QString FormatDecimalText(const QString &format, const QString &decimalText,
                          const TFormatSettings &fs)
{
    TDecimal d;
    // Text that is not a plain decimal number comes back unchanged.
    if (!ParseDecimal(decimalText, &d))
        return decimalText;
    return FormatValue(format, d, fs);
}

// True when at least one section has a "0" or "#" that stands for a digit. Quoted ones and the
// zeros of an exponent do not count.
bool HoldsDigitPlaceholder(const QString &format)
{
    const QStringList parts = SplitSections(format);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString &part) { return HasPlaceholder(ParseSection(part)); });
}
