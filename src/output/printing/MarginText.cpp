/*
 * Reads, converts and writes page margins kept as text with a unit. Typed text goes through
 * NormalizeMarginText, which leaves it in the chosen unit, and MarginTextToInches later turns that
 * text into a length. Both split off the leading number and read it strictly by the current
 * locale, so the same text can be readable under one locale and fall back to the default under
 * another.
 */
#include "MarginText.h"

#include <QLocale>

#include <optional>

namespace {

bool IsNumberChar(QChar c)
{
    return c.isDigit() || c == u'.' || c == u',';
}

// Takes the leading run only: "25.4mm" gives "25.4", and a text that starts with a blank gives an
// empty number.
QString NumberPart(const QString &Text)
{
    qsizetype n = 0;
    while (n < Text.size() && IsNumberChar(Text[n]))
        ++n;
    return Text.left(n);
}

// Reads the number with the locale's decimal separator only: no group separators, so the
// other of point and comma makes the number unreadable.
std::optional<double> ReadNumber(const QString &Number)
{
    const QChar sep = MarginDecimalSeparator();
    QString plain;
    int seps = 0, digits = 0;
    for (QChar c : Number) {
        if (c.isDigit()) {
            plain += c;
            ++digits;
        } else if (c == sep && ++seps == 1)
            plain += u'.';
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString FormatNumber(double Value)
{
    // Fifteen digits hide binary rounding noise, so a converted margin stays short, such as 50.8
    // for two inches.
    QString s = QString::number(Value, 'g', 15);
    return s.replace(u'.', MarginDecimalSeparator());
}

} // namespace

QChar MarginDecimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep[0];
}

bool LocaleUsesInches()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem;
}

QString DefaultMarginText(bool UseInches)
{
    return UseInches ? QStringLiteral("1\"")
                     : QStringLiteral("25") + MarginDecimalSeparator() + QStringLiteral("4mm");
}

QString NormalizeMarginText(const QString &Text, bool UseInches)
{
    const QString number = NumberPart(Text);
    QString unit;
    // Collects what is not part of a number, so "25.4 MM" gives the unit "mm" after trimming and
    // lowering.
    for (QChar c : Text)
        if (!IsNumberChar(c))
            unit += c;
    unit = unit.trimmed().toLower();
    const std::optional<double> value = ReadNumber(number);
    if (!value)
        return DefaultMarginText(UseInches);
    if (UseInches) {
        if (unit == u"mm")
            return FormatNumber(*value / 25.4) + u'"';
        if (unit == u"cm")
            return FormatNumber(*value / 2.54) + u'"';
        // A number already in the chosen unit keeps its typed digits, so normalizing it again
        // changes nothing.
        return number + u'"';
    }
    if (unit == u"\"")
        return FormatNumber(*value * 25.4) + QStringLiteral("mm");
    if (unit == u"cm")
        return FormatNumber(*value * 10) + QStringLiteral("mm");
    return number + QStringLiteral("mm");
}

double MarginTextToInches(const QString &Text)
{
    const std::optional<double> value = ReadNumber(NumberPart(Text));
    if (!value)
        return 1.0;
    return Text.contains(QStringLiteral("mm")) ? *value / 25.4 : *value;
}
