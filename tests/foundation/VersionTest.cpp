// Version information and the diagnostic texts.
#include "foundation/version/BytesInfo.h"
#include "foundation/version/DiagnosticUtils.h"
#include "foundation/version/InfoVersion.h"
#include "foundation/version/ProgramVersion.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

TEST(Version, ProgramVersionAgreesWithTheProjectVersion)
{
    // The version is read from the source tree when the test runs, so the tree must still be at
    // the path the build was given.
    QFile cmake(QStringLiteral(TAVRIMOOR_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    // The group takes the digits and points after VERSION; \s+ also lets the declaration run over
    // several lines.
    const QRegularExpression re(R"(project\(Tavrimoor\s+VERSION\s+([0-9.]+))");
    const auto match = re.match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(ProgramVersion(), match.captured(1));
    EXPECT_EQ(ProgramFileVersion(),
              match.captured(1) + "." + QString::number(TavrimoorBuildNumber));
}

TEST(Version, InfoVersionReadsTheProgramAndLeavesOtherModulesAlone)
{
    // With no module name set, Execute describes the running program itself.
    TInfoVersion info;
    info.Execute();
    EXPECT_EQ(info.ModuleName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(info.FileVersion(), ProgramFileVersion());
    EXPECT_EQ(info.ProductName(), "Tavrimoor");
    EXPECT_EQ(info.Build(), QString::number(TavrimoorBuildNumber));
    EXPECT_EQ(info.MajorMinor(), info.Major() + "." + info.Minor());
    // This expectation ties the test to 64-bit builds.
    EXPECT_EQ(info.BitnessString(), "64bit");
    EXPECT_EQ(info.FileDate(), "");

    TInfoVersion other;
    other.SetModuleName("/usr/lib/x86_64-linux-gnu/libc.so.6");
    other.Execute();
    EXPECT_EQ(other.FileVersion(), "");
    EXPECT_EQ(other.Major(), ""); // untouched, not "0"
}

TEST(Version, FileVersionPartsDefaultToZero)
{
    // Missing parts after the major become "0" and a fifth part is ignored, so "1.2.3.4.5" has
    // build 4. An empty version leaves the major empty while the other parts still become "0".
    const struct
    {
        const char *version, *major, *minor, *release, *build;
    } cases[] = {
        {"7.1", "7", "1", "0", "0"}, {"1.2.3.4.5", "1", "2", "3", "4"}, {"", "", "0", "0", "0"}};
    for (const auto &c : cases) {
        TInfoVersion info;
        info.SetFileVersionParts(c.version);
        EXPECT_EQ(info.Major(), c.major) << c.version;
        EXPECT_EQ(info.Minor(), c.minor) << c.version;
        EXPECT_EQ(info.Release(), c.release) << c.version;
        EXPECT_EQ(info.Build(), c.build) << c.version;
        EXPECT_EQ(info.MajorMinor(), QString(c.major) + "." + c.minor);
    }
}

TEST(Version, ByteSizesReadLikeTheShellShowsThem)
{
    // Sizes show three significant digits, cut off and not rounded: 10239 bytes is 9.999 KB and
    // reads "9.99 KB". A value that would need four digits moves to the next unit, so 1024000
    // bytes, exactly 1000 KB, reads "0.97 MB". Below 1024 the plain byte count is shown.
    const struct
    {
        quint64 bytes;
        bool showBytes;
        const char *text;
    } cases[] = {
        {0, false, "0 bytes"},        {1023, false, "1023 bytes"},
        {1024, false, "1.00 KB"},     {1536, true, "1.50 KB (1536 bytes)"},
        {10239, false, "9.99 KB"},    {10240, false, "10.0 KB"},
        {1000000, false, "976 KB"},   {1024000, false, "0.97 MB"},
        {12345678, false, "11.7 MB"}, {5ull << 30, false, "5.00 GB"},
        {~0ull, false, "15.9 EB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes, c.showBytes), c.text) << c.bytes;
    // AddressSanitizer puts its own allocator in place of malloc, so a figure above zero is not
    // demanded there.
    if (!TestSupport::addressSanitizer)
        EXPECT_GT(GetMemoryReserved(), 0u);
    EXPECT_GE(GetMemoryReserved(), GetMemoryUsed());
}

TEST(Version, FontAndMonitorLines)
{
    QFont tahoma("Tahoma");
    tahoma.setPointSize(8);
    tahoma.setBold(true);
    // The pixel size is points times dpi over 72, rounded: 8 * 96 / 72 = 10.67 gives 11px, and at
    // 144 dpi it is exactly 16px.
    EXPECT_EQ(GetFontDescription(tahoma, 96), "Tahoma (8pt 11px 96dpi) [ Bold ]");
    tahoma.setBold(false);
    EXPECT_EQ(GetFontDescription(tahoma, 96), "Tahoma (8pt 11px 96dpi)");
    // Underline opens the brackets but is not named in them, so alone it gives "[ ]". It stays set
    // for the last check, where only bold and italic are listed.
    tahoma.setUnderline(true);
    EXPECT_EQ(GetFontDescription(tahoma, 96), "Tahoma (8pt 11px 96dpi) [ ]");
    tahoma.setItalic(true);
    tahoma.setBold(true);
    EXPECT_EQ(GetFontDescription(tahoma, 144), "Tahoma (8pt 16px 144dpi) [ Bold Italic ]");

    // The percentage is relative to 96 dpi: 144 / 96 is 150%, 120 / 96 is 125%.
    EXPECT_EQ(FormatMonitorLine(1, 144, QRect(0, 0, 2560, 1440), true),
              "  Monitor 1: DPI: 144 (150%): (0,0,2560,1440) Primary");
    // The last two numbers are width and height, not the right and bottom edges; a right edge here
    // would be near 0, not 1920.
    EXPECT_EQ(FormatMonitorLine(2, 120, QRect(-1920, 0, 1920, 1080), false),
              "  Monitor 2: DPI: 120 (125%): (-1920,0,1920,1080)");
}

TEST(Version, ReportsHaveTheirHeadingsAndLines)
{
    const QString os = GetOSInfoReport();
    EXPECT_TRUE(os.startsWith("Operating System Information:\r\n\r\n  "));
    EXPECT_TRUE(os.endsWith("\r\n"));
    EXPECT_TRUE(os.contains("\r\n  Windows Language: "));
    EXPECT_TRUE(os.contains("\r\n  Windows ANSI Code Page: windows-1252\r\n"));
    EXPECT_TRUE(os.contains("\r\n  Memory Used    : "));
    EXPECT_TRUE(os.contains("\r\n  Memory Reserved: "));

    const QString screens = GetScreenInfoReport();
    const QStringList lines = screens.split("\r\n");
    // This must stop the test on a short report, because the checks below index into the list.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Screen/Monitor Information:");
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[2].startsWith(
        QString("  Number of screens: %1  Screen DPI: ").arg(QGuiApplication::screens().size())));
    // There must be one monitor line for each screen Qt reports, and exactly one of them marked
    // primary.
    EXPECT_EQ(lines.filter(QRegularExpression(R"(^  Monitor \d+: DPI: \d+ \(\d+%\): )")).size(),
              QGuiApplication::screens().size());
    EXPECT_EQ(lines.filter(QRegularExpression(" Primary$")).size(), 1);

    // A percent sign in the display name stays as it is.
    const QString program = GetProgramInfoReport("Tavrimoor 100%");
    // The date and its dash appear only when a release date is known.
    const QString released =
        ProgramReleaseDate().isEmpty() ? QString() : " - " + ProgramReleaseDate();
    // The whole report is compared, so any line added to it must be added here too, under the same
    // build condition.
    EXPECT_EQ(program, "Program Information:\r\n\r\n  Tavrimoor 100% Version: " +
                           ProgramFileVersion() + " (64bit)" + released + "\r\n" +
#if defined(__SANITIZE_ADDRESS__)
                           "  Memory Leak Checking: On\r\n" +
#endif
                           "  Exe File: " + QCoreApplication::applicationFilePath() + "\r\n");
}

TEST(Version, LibraryReportListsQtAndRegisteredClientLibraries)
{
    // A provider is called for its version text, and an empty one is reported as "not loaded". The
    // returned numbers are needed to remove the providers again.
    const int pq = RegisterLibraryVersionProvider("libpq", [] { return QString("15.5"); });
    const int fb = RegisterLibraryVersionProvider("fbclient", [] { return QString(); });
    QString report = GetLibraryInfoReport();
    // qVersion() gives the Qt version loaded at run time, which can differ from the one compiled
    // against.
    EXPECT_TRUE(
        report.startsWith("Library Information:\r\n\r\n  Qt Version: " + QString(qVersion())));
    EXPECT_TRUE(report.contains("\r\n  libpq: 15.5\r\n"));
    EXPECT_TRUE(report.contains("\r\n  fbclient: not loaded\r\n"));
    // The registry outlives this test, so entries left in it would show up in later reports of the
    // same process.
    UnregisterLibraryVersionProvider(pq);
    UnregisterLibraryVersionProvider(fb);
    report = GetLibraryInfoReport();
    EXPECT_FALSE(report.contains("libpq"));
}
