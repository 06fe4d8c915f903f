#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QFont;

// Plain-text reports about the system the program runs on, for the diagnostics window and
// the About box. Each report is a list of lines, every line ended by CR LF; indented lines
// begin with two blanks.

QString GetOSInfoReport();
QString GetScreenInfoReport();
// `displayName` is the application's name as shown to the user.
QString GetProgramInfoReport(const QString &displayName);
// The Qt version and the versions of the database client libraries that registered a
// provider (see RegisterLibraryVersionProvider).
QString GetLibraryInfoReport();
// "Tahoma (8pt 11px 96dpi) [ Bold ]"; `dpi` 0 means the primary screen's.
QString GetFontDescription(const QFont &font, int dpi = 0);

// One monitor line: "  Monitor 1: DPI: 144 (150%): (0,0,2560,1440) Primary".
QString FormatMonitorLine(int number, int dpi, const QRect &bounds, bool primary);
// Joins report lines, each followed by CR LF.
QString JoinReportLines(const QStringList &lines);

// The database layer registers one provider per client library; it returns the loaded
// library's version text, or an empty text when the library is not loaded. Returns an id for
// unregistering.
using TLibraryVersionProvider = std::function<QString()>;
int RegisterLibraryVersionProvider(const QString &libraryName, TLibraryVersionProvider provider);
void UnregisterLibraryVersionProvider(int id);
