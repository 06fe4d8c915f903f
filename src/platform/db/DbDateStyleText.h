#pragma once

#include "DbRowStore.h"

#include <QString>
#include <QVariant>

// Dates and time stamps a session writes in a style other than ISO (PostgreSQL's DateStyle
// "SQL", "German" and "Postgres", with their day-month order), read back into the ISO text the
// same server writes under "ISO": "27/10/2024 02:30:00 CEST" under "SQL, DMY" in Europe/Berlin
// is "2024-10-27 02:30:00+02". A zone abbreviation is read through the session's time zone, so
// that the autumn's repeated hour keeps its two instants.
namespace DbDateStyleText {

// The ISO text of Text, a value of a Date or DateTime column (Zoned: with a time zone) as a
// session with DateStyle and TimeZone writes it; empty when it is none (infinity, a text of
// another style, a zone abbreviation the time zone does not have then).
QString IsoText(const QString &Text, const QString &DateStyle, const QString &TimeZone,
                TDbStorage Storage, bool Zoned);

// The value a session under DateStyle ISO would have given for Text (what the row store reads
// for the ISO text); an invalid QVariant when Text names no single value.
QVariant IsoValue(const QString &Text, const QString &DateStyle, const QString &TimeZone,
                  TDbStorage Storage, bool Zoned);

// True when Text holds a date or a time stamp as a style other than ISO writes it
// ("01/06/2026", "01.06.2026", "01-06-2026", "Mon Jun 01 12:00:00 2026"), as inside an array or
// a range the session wrote.
bool HoldsStyledDate(const QString &Text);

// True when DateStyle writes dates in the ISO form already (or names no style).
bool IsIso(const QString &DateStyle);

// Stores a value of such a column: its text as the server wrote it, sorted by the value its ISO
// text gives (DbTimeText::Store where it gives none).
void Store(TDbRowStore &Store, int Col, TDbStorage Storage, const char *Text, int Len,
           const QString &DateStyle, const QString &TimeZone, bool Zoned);

} // namespace DbDateStyleText
