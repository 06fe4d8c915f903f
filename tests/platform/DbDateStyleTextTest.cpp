// Texts PostgreSQL writes under each DateStyle (as psql shows them) read back into the ISO form
// the server writes under "ISO"; zones named by a numeric abbreviation or one the session's zone
// has only at some instants, zones given as POSIX rules, a repeated hour whose name stays, and
// what is no date of the style.
#include "platform/db/DbDateStyleText.h"

#include <gtest/gtest.h>

namespace {

TEST(DbDateStyleText, ServerTextsReadBackAsIso)
{
    struct Case
    {
        const char *text, *style, *zone;
        TDbStorage storage;
        bool zoned;
        const char *iso; // empty: not read
    };
    const TDbStorage D = TDbStorage::Date, T = TDbStorage::DateTime;
    const Case cases[] = {
        {"27/10/2024 02:30:00 CEST", "SQL, DMY", "Europe/Berlin", T, true,
         "2024-10-27 02:30:00+02"},
        {"10/27/2024 02:30:00.25 CET", "SQL, MDY", "Europe/Berlin", T, true,
         "2024-10-27 02:30:00.25+01"},
        {"01.01.1850 00:53:28 LMT", "German, DMY", "Europe/Berlin", T, true,
         "1850-01-01 00:53:28+00:53:28"},
        {"Sat Oct 26 21:30:00 2024 -03", "Postgres, MDY", "America/Sao_Paulo", T, true,
         "2024-10-26 21:30:00-03"},
        {"Fri Dec 31 21:00:00 11999 -03", "Postgres, MDY", "America/Sao_Paulo", T, true,
         "11999-12-31 21:00:00-03"},
        {"27/10/2024 06:00:00 IST", "SQL, DMY", "Asia/Kolkata", T, true,
         "2024-10-27 06:00:00+05:30"},
        {"Mon 01 Jun 13:00:00.5 1970", "Postgres, DMY", "UTC", T, false, "1970-06-01 13:00:00.5"},
        {"01/06/1970", "SQL, DMY", "UTC", D, false, "1970-06-01"},
        {"06-01-1970", "Postgres, MDY", "UTC", D, false, "1970-06-01"},
        {"15.03.0044 BC", "German", "UTC", D, false, "0044-03-15 BC"},
        // A zone given as a POSIX rule counts hours west and has one name, whatever it says.
        {"25/10/2014 18:30:00 UTC", "SQL, DMY", "UTC+3", T, true, "2014-10-25 18:30:00-03"},
        {"01/06/12000 09:00:00.123456 UTC", "SQL, DMY", "UTC+3", T, true,
         "12000-06-01 09:00:00.123456-03"},
        {"26/10/2014 01:00:00 +0330", "SQL, DMY", "<+0330>-3:30", T, true,
         "2014-10-26 01:00:00+03:30"},
        {"25/10/2014 18:30:00 +05", "SQL, DMY", "<+05>-3", T, true, "2014-10-25 18:30:00+03"},
        {"Sat Oct 25 18:30:00 2014 EST", "Postgres, MDY", "UTC+3", T, true, ""},
        // Moscow's repeated hour keeps the name MSK: the text names two instants.
        {"26/10/2014 01:30:00 MSK", "SQL, DMY", "Europe/Moscow", T, true, ""},
        {"26/10/2014 00:30:00 MSK", "SQL, DMY", "Europe/Moscow", T, true,
         "2014-10-26 00:30:00+04"},
        // An abbreviation the zone does not have then, a text of another style, infinity.
        {"27/10/2024 02:30:00 EST", "SQL, DMY", "Europe/Berlin", T, true, ""},
        {"27.10.2024", "SQL, DMY", "UTC", D, false, ""},
        {"infinity", "SQL, DMY", "UTC", T, true, ""},
        {"2024-10-27", "ISO, DMY", "UTC", D, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DbDateStyleText::IsoText(QString::fromUtf8(c.text), QLatin1String(c.style),
                                           QLatin1String(c.zone), c.storage, c.zoned)
                      .toStdString(),
                  c.iso)
            << c.text << " under " << c.style;
}

} // namespace
