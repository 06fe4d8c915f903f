#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <chrono>

// Byte sizes and elapsed times as text, and the fixes applied to date and time formats.

using TTimeSpan = std::chrono::milliseconds;

// Value with the thousands separators of the program's locale, no decimals.
QString FormatThousands(int Value);
// "1 KB" up to 1024 bytes, else "#.## KB", "#.## MB" above 1 MiB, "#.## GB" above 1 GiB;
// with ForceKB always kilobytes. "#" prints no leading zero: 512 bytes forced read ".5 KB".
QString SizeToText(qint64 Bytes, bool ForceKB);
// "1h 2m 3s" / "01:02:03", "1m 2.500s" / "01:02.500" or "2.500s" / "2.500", by the largest
// part that is not zero; hours are total hours.
QString FormatTimeSpan(TTimeSpan Span, bool Long);
QString FormatElapsedMs(quint64 Milliseconds, bool Long);
// "Hours:Minutes:Seconds", "Minutes:Seconds.Milliseconds" or "Seconds.Milliseconds": the
// short form FormatTimeSpan chooses.
QString GetTimeSpanFormatName(TTimeSpan Span);
QString GetElapsedFormatName(quint64 Milliseconds);

// Outside quotes, an M or m whose last preceding letter was H or h becomes N or n (minutes).
QString FixTimeFormatMinutes(const QString &Format);
// The first punctuation character outside quotes (a Unicode punctuation character or the
// soft hyphen), or U+0000 when there is none.
QChar GetFormatSeparator(const QString &Format);
