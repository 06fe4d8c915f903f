#include "DbDateStyleText.h"

#include "DbTimeText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace DbDateStyleText {

namespace {

enum class TOrder
{
    MDY,
    DMY
};

struct TParts
{
    int year = 0, month = 0, day = 0;
    QString clock; // "HH:MM:SS[.f]", empty for a date
    QString zone;  // an abbreviation or a numeric offset, empty without one
    bool bc = false;
};

int MonthOf(QStringView Name)
{
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 0; m < 12; ++m)
        if (Name.compare(QLatin1String(names[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

// Splits Text as the style writes it.
bool Split(const QString &Text, const QString &DateStyle, TParts &P)
{
    const QString style = DateStyle.toLower();
    const TOrder order =
        style.contains(QLatin1String("german")) || style.contains(QLatin1String("dmy")) ||
                style.contains(QLatin1String("euro"))
            ? TOrder::DMY
            : TOrder::MDY;
    QString text = Text;
    if (text.endsWith(QLatin1String(" BC"))) {
        P.bc = true;
        text.chop(3);
    }
    static const QRegularExpression numeric(QStringLiteral(
        "^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4,})(?: (\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?)(?: (\\S+))?)?$"));
    static const QRegularExpression words(QStringLiteral(
        "^[A-Za-z]{3} (?:([A-Za-z]{3}) (\\d{2})|(\\d{2}) ([A-Za-z]{3})) "
        "(\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?) (\\d{4,})(?: (\\S+))?$"));
    QRegularExpressionMatch m = numeric.match(text);
    if (m.hasMatch()) {
        const QString separator = m.captured(2);
        // German writes "." and day first; SQL "/" and Postgres "-" in the set order.
        const bool dayFirst = separator == u"." || order == TOrder::DMY;
        if ((separator == u".") != style.contains(QLatin1String("german")))
            return false;
        P.day = m.captured(dayFirst ? 1 : 3).toInt();
        P.month = m.captured(dayFirst ? 3 : 1).toInt();
        P.year = m.captured(4).toInt();
        P.clock = m.captured(5);
        P.zone = m.captured(6);
        return true;
    }
    m = words.match(text);
    if (!m.hasMatch() || !style.contains(QLatin1String("postgres")))
        return false;
    const bool monthFirst = !m.captured(1).isEmpty();
    if (monthFirst == (order == TOrder::DMY))
        return false;
    P.month = MonthOf(m.captured(monthFirst ? 1 : 4));
    P.day = (monthFirst ? m.captured(2) : m.captured(3)).toInt();
    P.clock = m.captured(5);
    P.year = m.captured(6).toInt();
    P.zone = m.captured(7);
    return P.month > 0;
}

// "+02", "+05:30", "-00:53:28": the offset as the ISO style writes it.
QString OffsetText(int Seconds)
{
    const int total = std::abs(Seconds);
    QString text = QStringLiteral("%1%2")
                       .arg(QChar(Seconds < 0 ? u'-' : u'+'))
                       .arg(total / 3600, 2, 10, QLatin1Char('0'));
    if (total % 3600)
        text += QStringLiteral(":%1").arg(total / 60 % 60, 2, 10, QLatin1Char('0'));
    if (total % 60)
        text += QStringLiteral(":%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// A numeric zone ("-03", "+0530", "+05:30"): its offset in seconds.
bool NumericOffset(const QString &Zone, int &Seconds)
{
    static const QRegularExpression form(
        QStringLiteral("^([+-])(\\d{2})(?::?(\\d{2}))?(?::?(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(Zone);
    if (!m.hasMatch())
        return false;
    Seconds = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60 + m.captured(4).toInt();
    if (m.captured(1) == u"-")
        Seconds = -Seconds;
    return true;
}

// A time zone given as a POSIX rule without summer time ("UTC+3", "<+03>-3", PostgreSQL's
// form of SET TIME ZONE INTERVAL): its name as the server writes it and its offset east of UTC.
// The rule counts hours west, so "UTC+3" is three hours behind UTC.
bool FixedPosixZone(const QString &TimeZone, QString &Name, int &Seconds)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:([A-Za-z]{3,})|<([A-Za-z0-9+-]+)>)([+-]?)(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = form.match(TimeZone);
    if (!m.hasMatch())
        return false;
    Name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    Seconds = m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt();
    if (m.captured(3) != u"-")
        Seconds = -Seconds;
    return true;
}

// The offset at which the wall-clock time Local in TimeZone has the abbreviation Zone: of the
// offsets the zone has around that time, the one whose instant carries that name. None when two
// instants carry it (a repeated hour whose name stays the same): the text alone cannot tell them.
bool AbbreviationOffset(const QDateTime &Local, const QString &Zone, const QString &TimeZone,
                        int &Seconds)
{
    const QTimeZone tz(TimeZone.toUtf8());
    if (!tz.isValid())
        return false;
    const QDateTime asUtc(Local.date(), Local.time(), Qt::UTC);
    QList<int> offsets;
    for (const qint64 hours : {-36, -12, 0, 12, 36}) {
        const int offset = tz.offsetFromUtc(asUtc.addSecs(hours * 3600));
        if (!offsets.contains(offset))
            offsets << offset;
    }
    int found = 0;
    for (const int offset : offsets) {
        const QDateTime instant = asUtc.addSecs(-offset);
        if (tz.offsetFromUtc(instant) == offset && tz.abbreviation(instant) == Zone) {
            Seconds = offset;
            ++found;
        }
    }
    return found == 1;
}

} // namespace

bool HoldsStyledDate(const QString &Text)
{
    static const QRegularExpression styled(QStringLiteral(
        "\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{4}|\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)? \\d{4}"));
    return styled.match(Text).hasMatch();
}

bool IsIso(const QString &DateStyle)
{
    return DateStyle.isEmpty() || DateStyle.trimmed().startsWith(QLatin1String("ISO"),
                                                                  Qt::CaseInsensitive);
}

QString IsoText(const QString &Text, const QString &DateStyle, const QString &TimeZone,
                TDbStorage Storage, bool Zoned)
{
    TParts p;
    if (IsIso(DateStyle) || !Split(Text, DateStyle, p) || p.month < 1 || p.month > 12 ||
        p.day < 1 || p.day > 31)
        return QString();
    const bool date = Storage == TDbStorage::Date;
    if (date != p.clock.isEmpty() || (!Zoned && !p.zone.isEmpty()))
        return QString();
    QString iso = QStringLiteral("%1-%2-%3")
                      .arg(p.year, 4, 10, QLatin1Char('0'))
                      .arg(p.month, 2, 10, QLatin1Char('0'))
                      .arg(p.day, 2, 10, QLatin1Char('0'));
    if (!date) {
        iso += u' ' + p.clock;
        if (Zoned) {
            int offset = 0;
            if (p.zone.isEmpty())
                return QString();
            QString posixName;
            if (FixedPosixZone(TimeZone, posixName, offset)) {
                // Its one name whatever the abbreviation says ("<+05>-3" is three hours east).
                if (p.zone != posixName)
                    return QString();
            } else if (!NumericOffset(p.zone, offset)) {
                // The calendar has no year 0: 1 BC is -1.
                const QDate day(p.bc ? -p.year : p.year, p.month, p.day);
                const QTime clock = QTime::fromString(p.clock.left(8), QStringLiteral("HH:mm:ss"));
                if (!day.isValid() || !clock.isValid() ||
                    !AbbreviationOffset(QDateTime(day, clock, Qt::UTC), p.zone, TimeZone,
                                        offset))
                    return QString();
            }
            iso += OffsetText(offset);
        }
    }
    if (p.bc)
        iso += QStringLiteral(" BC");
    return iso;
}

QVariant IsoValue(const QString &Text, const QString &DateStyle, const QString &TimeZone,
                  TDbStorage Storage, bool Zoned)
{
    const QByteArray iso = IsoText(Text, DateStyle, TimeZone, Storage, Zoned).toUtf8();
    if (iso.isEmpty())
        return QVariant();
    TDbRowStore store({Storage});
    store.BeginRow();
    DbTimeText::Store(store, 0, Storage, iso.constData(), iso.size());
    store.EndRow();
    return store.GetVariant(0, 0);
}

void Store(TDbRowStore &Store, int Col, TDbStorage Storage, const char *Text, int Len,
           const QString &DateStyle, const QString &TimeZone, bool Zoned)
{
    const QString iso =
        IsoText(QString::fromUtf8(Text, Len), DateStyle, TimeZone, Storage, Zoned);
    const QByteArray isoBytes = iso.toLatin1();
    const DbTimeText::TReading r = iso.isEmpty()
                                       ? DbTimeText::TReading{}
                                       : DbTimeText::Read(Storage, isoBytes.constData(),
                                                          isoBytes.size());
    if (!r.Known) {
        DbTimeText::Store(Store, Col, Storage, Text, Len);
        return;
    }
    // The grid shows what the server wrote; the value sorts by what it says.
    if (Storage == TDbStorage::Date)
        Store.SetDate(Col, int32_t(r.Key));
    else
        Store.SetDateTime(Col, r.Key);
    Store.SetExactText(Col, Text, Len);
}

} // namespace DbDateStyleText
