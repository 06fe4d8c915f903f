/*
 * Builds plain-text reports by gathering lines in a list and joining them at the end. Failures are
 * turned into report text: the system and screen reports keep the lines gathered so far and add
 * the error, the program report writes a fixed line, and the library report puts the error in that
 * library's own line. The library report reads a process-wide table of providers, so it shows
 * those registered at the moment of the call.
 */
#include "foundation/version/DiagnosticUtils.h"

#include "foundation/version/BytesInfo.h"
#include "foundation/version/InfoVersion.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMap>
#include <QScreen>
#include <QSysInfo>
#include <QtGlobal>

#include <cmath>
#include <exception>

namespace {

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

struct LibraryProvider
{
    QString name;
    TLibraryVersionProvider provider;
};

// A local static is built on first use, so a provider can register even while other static objects
// are still being constructed. The map iterates by ascending id, which lists the libraries in
// order of registration.
QMap<int, LibraryProvider> &libraryProviders()
{
    static QMap<int, LibraryProvider> providers;
    return providers;
}

} // namespace

// The last line gets its CR LF too, so text appended to the result starts on a line of its own. An
// empty list gives an empty text.
QString JoinReportLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QString GetOSInfoReport()
{
    QStringList lines{QStringLiteral("Operating System Information:"), QString()};
    try {
        QString kernel = QSysInfo::kernelType();
        // Indexing needs at least one character, hence the check; "linux" becomes "Linux".
        if (!kernel.isEmpty())
            kernel[0] = kernel[0].toUpper();
        // All four texts go into one arg call, which fills the places in a single pass: a percent
        // sign inside a value is not taken for a place. WordSize is that of the built program, not
        // of the kernel.
        lines << QStringLiteral("  %1 (%2 %3, %4-bit Edition)")
                     .arg(QSysInfo::prettyProductName(), kernel, QSysInfo::kernelVersion(),
                          QString::number(QSysInfo::WordSize));
        // A session reached over the network; on this platform that is a secure-shell login.
        if (qEnvironmentVariableIsSet("SSH_CONNECTION") || qEnvironmentVariableIsSet("SSH_CLIENT"))
            lines << QStringLiteral("  Terminal Services Remote Connection Detected");
        lines << QStringLiteral("  Windows Language: %1")
                     .arg(QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-')));
        // The program's ANSI text is always this code page, whatever the system's locale.
        lines << QStringLiteral("  Windows ANSI Code Page: %1").arg(QStringLiteral("windows-1252"));
        lines
            << QStringLiteral("  Memory Used    : %1").arg(FormatByteSize(GetMemoryUsed(), false));
        lines << QStringLiteral("  Memory Reserved: %1")
                     .arg(FormatByteSize(GetMemoryReserved(), false));
    } catch (const std::exception &e) {
        // The lines completed before the exception stay in the report, and the error text follows
        // them.
        return JoinReportLines(lines) + QLatin1String("  ") + errorText(e);
    }
    return JoinReportLines(lines);
}

// The percentage takes 96 DPI as 100% and drops the fraction: 120 gives 125%, 100 gives 104%. The
// numbers in parentheses are left, top, width and height, not the right and bottom edges.
QString FormatMonitorLine(int number, int dpi, const QRect &bounds, bool primary)
{
    QString line = QStringLiteral("  Monitor %1: DPI: %2 (%3%): (%4,%5,%6,%7)")
                       .arg(number)
                       .arg(dpi)
                       .arg(dpi * 100 / 96)
                       .arg(bounds.left())
                       .arg(bounds.top())
                       .arg(bounds.width())
                       .arg(bounds.height());
    if (primary)
        line += QLatin1String(" Primary");
    return line;
}

// The logical DPI leaves out the device pixel ratio, so the two are multiplied: 96 at a ratio of
// 1.5 gives 144.
static int screenDpi(const QScreen *screen)
{
    return int(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

QString GetScreenInfoReport()
{
    QStringList lines{QStringLiteral("Screen/Monitor Information:"), QString()};
    try {
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QScreen *primary = QGuiApplication::primaryScreen();
        QString count = QStringLiteral("  Number of screens: %1").arg(screens.size());
        // Without a primary screen the line holds the count alone.
        if (primary)
            count += QStringLiteral("  Screen DPI: %1").arg(screenDpi(primary));
        lines << count;
        int number = 1;
        for (const QScreen *s : screens) {
            // Bounds in device pixels, as the screen itself counts them.
            const qreal ratio = s->devicePixelRatio();
            // geometry() is in device-independent pixels; at a ratio of 1.5 a width of 1280
            // becomes 1920. Position and size are each rounded on their own.
            const QRect g = s->geometry();
            const QRect device(int(std::lround(g.x() * ratio)), int(std::lround(g.y() * ratio)),
                               int(std::lround(g.width() * ratio)),
                               int(std::lround(g.height() * ratio)));
            lines << FormatMonitorLine(number++, screenDpi(s), device, s == primary);
        }
    } catch (const std::exception &e) {
        return JoinReportLines(lines) + QLatin1String("  ") + errorText(e);
    }
    return JoinReportLines(lines);
}

QString GetProgramInfoReport(const QString &displayName)
{
    QStringList lines{QStringLiteral("Program Information:"), QString()};
    try {
        TInfoVersion info;
        info.Execute();
        // An empty version is thrown so that it ends in the same handler as a real failure; the
        // handler adds a line instead of returning, and the executable's path is still reported.
        if (info.FileVersion().isEmpty())
            throw std::runtime_error("no version information");
        const QString version =
            info.FileVersion() + QLatin1String(" (") + info.BitnessString() + QLatin1Char(')');
        // The name is text, never a format: a percent sign in it stays as it is.
        QString line = QLatin1String("  ") + displayName + QLatin1String(" Version: ") + version;
        if (!info.ReleaseDate().isEmpty())
            line += QLatin1String(" - ") + info.ReleaseDate();
        lines << line;
    } catch (const std::exception &) {
        lines << QStringLiteral("  Error reading version");
    }
#if defined(__SANITIZE_ADDRESS__)
    // The macro is defined when the build uses AddressSanitizer, so other builds leave this line
    // out.
    lines << QStringLiteral("  Memory Leak Checking: On");
#endif
    lines << QLatin1String("  Exe File: ") + QCoreApplication::applicationFilePath();
    return JoinReportLines(lines);
}

QString GetLibraryInfoReport()
{
    QStringList lines{QStringLiteral("Library Information:"), QString()};
    QString qt = QStringLiteral("  Qt Version: %1").arg(QString::fromLatin1(qVersion()));
    // qVersion() names the Qt library loaded at run time, QT_VERSION_STR the headers compiled
    // against; the second is added only when they differ.
    if (QLatin1String(qVersion()) != QLatin1String(QT_VERSION_STR))
        qt += QStringLiteral(" (built with %1)").arg(QStringLiteral(QT_VERSION_STR));
    lines << qt;
    for (const LibraryProvider &p : libraryProviders()) {
        QString version;
        // The handler sits inside the loop so that one failing provider costs only its own version
        // text and the remaining libraries are still listed. An empty std::function is caught here
        // as well, since calling it throws std::bad_function_call.
        try {
            version = p.provider();
        } catch (const std::exception &e) {
            version = errorText(e);
        }
        lines << QStringLiteral("  %1: %2")
                     .arg(p.name, version.isEmpty() ? QStringLiteral("not loaded") : version);
    }
    return JoinReportLines(lines);
}

// A font carries its size in pixels or in points, and the other is computed from dpi with 72
// points to the inch: 8pt at 96 dpi is 10.67, shown as 11px, and 11px goes back to 8.25, shown as
// 8pt.
QString GetFontDescription(const QFont &font, int dpi)
{
    if (dpi <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Unlike screenDpi, this leaves out the device pixel ratio; 96 stands in when there is no
        // screen, which also keeps the divisor below above zero.
        dpi = screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
    }
    int points, pixels;
    if (font.pixelSize() > 0) {
        pixels = font.pixelSize();
        points = int(std::lround(pixels * 72.0 / dpi));
    } else {
        // A font with neither size set takes the size of the font Qt actually matched.
        const qreal pt = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
        points = int(std::lround(pt));
        pixels = int(std::lround(pt * dpi / 72.0));
    }
    QString text =
        QStringLiteral("%1 (%2pt %3px %4dpi)").arg(font.family()).arg(points).arg(pixels).arg(dpi);
    if (font.bold() || font.italic() || font.underline() || font.strikeOut()) {
        text += QLatin1String(" [");
        if (font.bold())
            text += QLatin1String(" Bold");
        if (font.italic())
            text += QLatin1String(" Italic");
        text += QLatin1String(" ]");
    }
    return text;
}

// Ids start at 1 and are not handed out again after removal, so a stale id cannot remove a later
// provider. Names are not compared: registering one twice gives two lines.
int RegisterLibraryVersionProvider(const QString &libraryName, TLibraryVersionProvider provider)
{
    static int nextId = 1;
    const int id = nextId++;
    libraryProviders().insert(id, {libraryName, std::move(provider)});
    return id;
}

// An unknown id is ignored. The stored function is destroyed here, so unregister before anything
// it captured by reference goes away.
void UnregisterLibraryVersionProvider(int id)
{
    libraryProviders().remove(id);
}
