/*
 * Converts date-time values to text by a format pattern and reads such text back, both driven by
 * the names, separators and patterns in TFormatSettings. Writing walks the pattern token by token
 * in Append, which calls itself for tokens that stand for a whole default pattern. Reading moves
 * one TScanner along the text: ScanDateTime tries a date with an optional time first, then goes
 * back to the start and tries a time alone. A reading counts only when the whole text is used up.
 */
#include "DateTimeFormat.h"

#include "platform/Exception.h"


namespace {
// Folds ASCII letters only, so that no other letter can turn into a pattern token.
QChar Upper(QChar c)
{
    return c.unicode() < 128 ? c.toUpper() : c;
}

// Counts equal letters regardless of case, so "Mm" is a run of 2. Position i must lie inside the
// pattern.
qsizetype RunLength(const QString &f, qsizetype i)
{
    const QChar c = Upper(f.at(i));
    qsizetype n = 1;
    while (i + n < f.size() && Upper(f.at(i + n)) == c)
        ++n;
    return n;
}

// Needs no length check: near the end mid() returns a shorter piece, which then compares unequal.
bool StartsWithCI(const QString &f, qsizetype i, QLatin1StringView what)
{
    return f.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// An am/pm marker somewhere after position i makes hours 12-hour.
bool TwelveHour(const QString &f, qsizetype i)
{
    for (; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is skipped, so an "a/p" inside quotes does not switch the hours. An
            // unclosed quote makes the rest literal, which ends the search.
            const qsizetype end = f.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (StartsWithCI(f, i, QLatin1StringView("am/pm")) ||
                   StartsWithCI(f, i, QLatin1StringView("a/p")) ||
                   StartsWithCI(f, i, QLatin1StringView("ampm"))) {
            return true;
        }
    }
    return false;
}

// Widens short numbers but cuts nothing: 5 at width 2 gives "05", while 123 stays "123".
QString Pad(int v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// Appends value text for pattern f to out. Each round of the loop handles one token and moves i by
// n, the number of pattern characters it used. Branches therefore cap or replace n before they
// finish, and letters beyond a cap start a new token: seven "d" are read as six and then one.
void Append(QString &out, const QString &f, const QDate &d, const QTime &t,
            const TFormatSettings &fs, int depth)
{
    if (depth > 2) // a default pattern naming itself
        return;
    // The last ASCII letter token seen at this level; separators and quoted text leave it alone.
    // In "hh:mm" it is still H when the m run comes, so that run means minutes. It then becomes N,
    // and a further "mm" is a month again.
    QChar last;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const QChar u = Upper(c);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = f.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (end < 0)
                end = f.size();
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype n = RunLength(f, i);
        QChar token = u;
        if (u == QLatin1Char('M') && last == QLatin1Char('H'))
            token = QLatin1Char('N');
        if (u.isLetter() && u.unicode() < 128)
            last = token;
        switch (token.unicode()) {
        case 'C':
            n = 1;
            Append(out, fs.ShortDateFormat, d, t, fs, depth + 1);
            // At exactly midnight only the date is written.
            if (t.isValid() && t.msecsSinceStartOfDay() != 0) {
                out += QLatin1Char(' ');
                Append(out, fs.LongTimeFormat, d, t, fs, depth + 1);
            }
            break;
        case 'D': {
            n = std::min<qsizetype>(n, 6);
            // Qt counts Monday as 1 to Sunday as 7; the remainder moves Sunday to 0, where the day
            // name lists begin.
            const int dow = d.dayOfWeek() % 7; // Sunday 0
            switch (n) {
            case 1:
                out += QString::number(d.day());
                break;
            case 2:
                out += Pad(d.day(), 2);
                break;
            case 3:
                out += fs.ShortDayNames.value(dow);
                break;
            case 4:
                out += fs.LongDayNames.value(dow);
                break;
            case 5:
                Append(out, fs.ShortDateFormat, d, t, fs, depth + 1);
                break;
            default:
                Append(out, fs.LongDateFormat, d, t, fs, depth + 1);
                break;
            }
            break;
        }
        case 'M':
            n = std::min<qsizetype>(n, 4);
            switch (n) {
            case 1:
                out += QString::number(d.month());
                break;
            case 2:
                out += Pad(d.month(), 2);
                break;
            case 3:
                out += fs.ShortMonthNames.value(d.month() - 1);
                break;
            default:
                out += fs.LongMonthNames.value(d.month() - 1);
                break;
            }
            break;
        case 'Y':
            // One or two letters give the year within its century (2024 becomes "24"), and a
            // longer run of any length gives at least four digits.
            out += n <= 2 ? Pad(d.year() % 100, 2) : Pad(d.year(), 4);
            break;
        case 'H': {
            n = std::min<qsizetype>(n, 2);
            int h = t.hour();
            // The search starts behind the hour token, so only a marker further on counts. Hour 15
            // then shows as 3, and hours 0 and 12 both show as 12.
            if (TwelveHour(f, i + n)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : Pad(h, 2);
            break;
        }
        case 'N':
            n = std::min<qsizetype>(n, 2);
            out += n == 1 ? QString::number(t.minute()) : Pad(t.minute(), 2);
            break;
        case 'S':
            n = std::min<qsizetype>(n, 2);
            out += n == 1 ? QString::number(t.second()) : Pad(t.second(), 2);
            break;
        case 'Z':
            n = std::min<qsizetype>(n, 3);
            // Two letters give three digits just as three do: 7 ms is "7" for z and "007" for zz.
            out += n == 1 ? QString::number(t.msec()) : Pad(t.msec(), 3);
            break;
        case 'T':
            n = std::min<qsizetype>(n, 2);
            Append(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, d, t, fs, depth + 1);
            break;
        case 'A': {
            const bool pm = t.hour() >= 12;
            // The longer marker forms set n to their own length, since the letter run found above
            // covers only the "a". A plain "a" that starts no marker is copied as text.
            if (StartsWithCI(f, i, QLatin1StringView("am/pm"))) {
                const QString s = pm ? f.mid(i + 3, 2) : f.mid(i, 2); // case as written
                out += s;
                n = 5;
            } else if (StartsWithCI(f, i, QLatin1StringView("a/p"))) {
                out += pm ? f.at(i + 2) : f.at(i);
                n = 3;
            } else if (StartsWithCI(f, i, QLatin1StringView("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                n = 4;
            } else {
                out += c;
                n = 1;
            }
            break;
        }
        case '/':
            n = 1;
            out += fs.DateSeparator;
            break;
        case ':':
            n = 1;
            out += fs.TimeSeparator;
            break;
        default:
            n = 1;
            out += c;
        }
        i += n;
    }
}

// --- reading -------------------------------------------------------------------------------

struct TScanner
{
    const QString &Text;
    qsizetype Pos = 0;

    void SkipBlanks()
    {
        while (Pos < Text.size() && Text.at(Pos).isSpace())
            ++Pos;
    }
    bool Char(QChar c)
    {
        SkipBlanks();
        if (Pos < Text.size() && Text.at(Pos) == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Digits (ASCII) into *value; *width gets the digit count.
    bool Number(int *value, int *width = nullptr)
    {
        SkipBlanks();
        qsizetype start = Pos;
        qint64 v = 0;
        // Stopping at nine digits keeps the value within an int. Further digits stay in the text
        // for the next read.
        while (Pos < Text.size() && Text.at(Pos).unicode() >= '0' &&
               Text.at(Pos).unicode() <= '9' && Pos - start < 9)
            v = v * 10 + (Text.at(Pos++).unicode() - '0');
        if (Pos == start)
            return false;
        *value = int(v);
        if (width)
            *width = int(Pos - start);
        return true;
    }
    bool Word(const QString &w)
    {
        SkipBlanks();
        // An empty word is refused, because it would otherwise match at any position.
        if (!w.isEmpty() && Text.mid(Pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            Pos += w.size();
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return Pos >= Text.size();
    }
};

enum class TOrder
{
    MDY,
    DMY,
    YMD
};

// The first d, m or y in the pattern decides: "yyyy-mm-dd" gives YMD and "d/m/yyyy" gives DMY. A
// pattern without any of them counts as MDY.
TOrder DateOrder(const QString &shortDate)
{
    for (const QChar c : shortDate) {
        switch (Upper(c).unicode()) {
        case 'D':
            return TOrder::DMY;
        case 'Y':
            return TOrder::YMD;
        case 'M':
            return TOrder::MDY;
        default:
            break;
        }
    }
    return TOrder::MDY;
}

// Places a year of one or two digits in the hundred years that start at pivot. With a window of 50
// in the year 2030 the pivot is 1980, so 80 becomes 1980 and 79 becomes 2079. With a window of 0
// the year stays in the current century. Years written with three or more digits are taken as they
// are.
int ExpandYear(int year, int width, const TFormatSettings &fs)
{
    if (width > 2)
        return year;
    const int thisYear = QDate::currentDate().year();
    const int pivot = thisYear - fs.TwoDigitYearCenturyWindow; // first year of the window
    int y = pivot - pivot % 100 + year;
    if (fs.TwoDigitYearCenturyWindow > 0 && y < pivot)
        y += 100;
    return y;
}

bool ScanDate(TScanner &s, const TFormatSettings &fs, QDate *date)
{
    int n[3] = {0, 0, 0}, w[3] = {0, 0, 0};
    if (!s.Number(&n[0], &w[0]) || !s.Char(fs.DateSeparator) || !s.Number(&n[1], &w[1]))
        return false;
    int count = 2;
    // Going back when no third number follows leaves the separator unread, so that "5/6/" is
    // rejected later instead of passing as "5/6".
    const qsizetype save = s.Pos;
    if (s.Char(fs.DateSeparator) && s.Number(&n[2], &w[2]))
        count = 3;
    else
        s.Pos = save;
    const TOrder order = DateOrder(fs.ShortDateFormat);
    // A date of two numbers belongs to the current year.
    int y = QDate::currentDate().year(), m = 0, d = 0, yw = 4;
    if (count == 2) {
        if (order == TOrder::DMY) {
            d = n[0];
            m = n[1];
        } else {
            m = n[0];
            d = n[1];
        }
    } else {
        switch (order) {
        case TOrder::MDY:
            m = n[0];
            d = n[1];
            y = n[2];
            yw = w[2];
            break;
        case TOrder::DMY:
            d = n[0];
            m = n[1];
            y = n[2];
            yw = w[2];
            break;
        case TOrder::YMD:
            y = n[0];
            yw = w[0];
            m = n[1];
            d = n[2];
            break;
        }
        y = ExpandYear(y, yw, fs);
    }
    *date = QDate(y, m, d);
    // QDate refuses impossible days such as 31 February, so the numbers need no range check of
    // their own.
    return date->isValid();
}

// Reads hours with optional minutes, seconds and fraction, and an optional am/pm word. On failure
// the scanner may have moved, so the caller has to reset it before another attempt.
bool ScanTime(TScanner &s, const TFormatSettings &fs, QTime *time, int *usecs = nullptr)
{
    int h = 0, m = 0, sec = 0, ms = 0, us = 0;
    if (!s.Number(&h))
        return false;
    bool minutes = false;
    if (s.Char(fs.TimeSeparator)) {
        if (!s.Number(&m))
            return false;
        minutes = true;
        if (s.Char(fs.TimeSeparator)) {
            if (!s.Number(&sec))
                return false;
            if (s.Char(fs.DecimalSeparator) || s.Char(QLatin1Char('.'))) {
                int w = 0;
                if (!s.Number(&us, &w))
                    return false;
                // Scales the fraction to six digits by its written width: "5" becomes 500000 and
                // "1234567" becomes 123456, cut and not rounded.
                while (w > 6) {
                    us /= 10;
                    --w;
                }
                while (w < 6) {
                    us *= 10;
                    ++w;
                }
                while (s.Pos < s.Text.size() && s.Text.at(s.Pos).isDigit())
                    ++s.Pos; // digits past microseconds: no type keeps them
                ms = us / 1000;
            }
        }
    }
    int half = -1; // 0 am, 1 pm
    // The longer words come before the single letters, since "A" would match the start of "AM" and
    // leave the M unread.
    if (s.Word(fs.TimeAMString) || s.Word(QStringLiteral("AM")) || s.Word(QStringLiteral("A")))
        half = 0;
    else if (s.Word(fs.TimePMString) || s.Word(QStringLiteral("PM")) || s.Word(QStringLiteral("P")))
        half = 1;
    if (!minutes && half < 0)
        return false; // a lone number is no time
    if (half >= 0) {
        if (h < 1 || h > 12)
            return false;
        // Turns 12 am into 0 and 12 pm into 12, while 5 pm becomes 17.
        h = h % 12 + 12 * half;
    }
    *time = QTime(h, m, sec, ms);
    if (usecs)
        *usecs = us;
    return time->isValid();
}

} // namespace

QString FormatDateTime(const QString &format, const QDateTime &value, const TFormatSettings &fs)
{
    QString out;
    // A missing date or time part is replaced by the zero date or midnight, so that Append works
    // with valid parts.
    const QDate d = value.date().isValid() ? value.date() : QDate(1899, 12, 30);
    const QTime t = value.time().isValid() ? value.time() : QTime(0, 0);
    Append(out, format.isEmpty() ? QStringLiteral("c") : format, d, t, fs, 0);
    return out;
}

namespace {
std::optional<QDateTime> ScanDateTime(const QString &text, const TFormatSettings &fs, int *usecs)
{
    TScanner s{text};
    QDate date;
    QTime time(0, 0);
    if (usecs)
        *usecs = 0;
    if (ScanDate(s, fs, &date)) {
        if (s.AtEnd())
            return QDateTime(date, time);
        if (ScanTime(s, fs, &time, usecs) && s.AtEnd())
            return QDateTime(date, time);
        // Once a date was read, the rest must be a time; the text is not tried again as a time
        // alone.
        return std::nullopt;
    }
    s.Pos = 0;
    if (ScanTime(s, fs, &time, usecs) && s.AtEnd())
        return QDateTime(QDate(1899, 12, 30), time);
    return std::nullopt;
}
} // namespace

std::optional<QDateTime> TryStrToDateTime(const QString &text, const TFormatSettings &fs)
{
    return ScanDateTime(text, fs, nullptr);
}
