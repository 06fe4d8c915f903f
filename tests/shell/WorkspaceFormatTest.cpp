// Workspace text against golden files, both ways, and the reader on damaged input.
#include "shell/files/WorkspaceFormat.h"
#include "platform/KeptBytesUtf8.h"

#include <QFile>

#include "WorkspaceGolden.h"

#include <gtest/gtest.h>

namespace {

TWorkspaceTab Tab(const QString &caption, const QStringList &lines, const QString &file = {})
{
    TWorkspaceTab t;
    t.Caption = caption;
    t.Text = lines.join(QStringLiteral("\r\n"));
    t.FileName = file;
    t.LineCount = int(lines.size());
    return t;
}

void ExpectSameTabs(const QList<TWorkspaceTab> &got, const QList<TWorkspaceTab> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Caption, want[i].Caption) << i;
        EXPECT_EQ(got[i].FileName, want[i].FileName) << i;
        EXPECT_EQ(got[i].Text, want[i].Text) << i;
    }
}

struct GoldenCase
{
    const char *File;
    QList<TWorkspaceTab> Tabs;
};

} // namespace

// Each golden file is what the tabs write, and reading it gives the tabs back.
TEST(WorkspaceFormat, GoldenFilesBothWays)
{
    TWorkspaceTab linked = Tab("a.sql", {}, "/data/scripts/a b.sql");
    linked.LineCount = 3; // the linked tab's editor had three lines; they are not written
    const GoldenCase cases[] = {
        {"three_tabs.hwf",
         {Tab("Query1", {"select 1;", "from dual;"}), Tab("My \"best\", tab", {"  indented", ""}),
          Tab("", {})}},
        {"links.hwf", {linked, Tab("Query2", {"select 2;"})}},
        // Script lines that look like headers, at the start and after blanks.
        {"colliding.hwf",
         {Tab("Query1", {"\"REM WORKSPACETAB9\",x,,1", "  \"REM WORKSPACETAB", "select 1;"})}},
    };
    for (const GoldenCase &c : cases) {
        const QString golden = QString::fromUtf8(WorkspaceGolden(c.File));
        EXPECT_EQ(TWorkspaceFormat::Write(c.Tabs), golden) << c.File;
        const TWorkspaceReadResult read = TWorkspaceFormat::Read(golden);
        EXPECT_TRUE(read.Valid) << c.File;
        ExpectSameTabs(read.Tabs, c.Tabs);
    }
}

TEST(WorkspaceFormat, HeaderItemsAreQuotedOnlyWhenTheyMustBe)
{
    struct Case
    {
        QString Caption, Expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"two words", "\"two words\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"caf\u00e9", "caf\u00e9"},
    };
    for (const Case &c : cases) {
        const QString line = TWorkspaceFormat::HeaderLine(4, Tab(c.Caption, {"x"}));
        EXPECT_EQ(line, "\"REM WORKSPACETAB4\"," + c.Expected + ",,1") << c.Caption.toStdString();
        EXPECT_EQ(TWorkspaceFormat::Read(line).Tabs.value(0).Caption, c.Caption);
    }
}

// A caption or linked name with line breaks keeps the header one line and reads back whole;
// the tabs' texts and the next tab stay as they were.
TEST(WorkspaceFormat, CaptionsAndLinksWithLineBreaksStayInTheirHeader)
{
    const QString esc(QChar(0x1B));
    const QList<TWorkspaceTab> tabs{
        Tab("line\nbreak.sql", {"select 1;"}),
        Tab("cr\rlf\r\n" + esc + "n" + esc, {}, "/data/two\nlines" + esc + "r.sql"),
        Tab("Query3", {"select 3;", ""}),
    };
    const QString written = TWorkspaceFormat::Write(tabs);
    const QStringList lines = written.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(TWorkspaceFormat::IsHeader(lines[0]));
    EXPECT_EQ(lines[1], "select 1;");
    EXPECT_TRUE(TWorkspaceFormat::IsHeader(lines[2]));
    EXPECT_TRUE(TWorkspaceFormat::IsHeader(lines[3]));
    // Every break in the file is a written CR LF: none came from a caption or name.
    EXPECT_EQ(written.count(u'\n'), written.count(QStringLiteral("\r\n")));
    EXPECT_EQ(written.count(u'\r'), written.count(QStringLiteral("\r\n")));
    const TWorkspaceReadResult read = TWorkspaceFormat::Read(written);
    EXPECT_TRUE(read.Valid);
    ExpectSameTabs(read.Tabs, tabs);

    // An older file with a lone escape character in a caption reads it as it is.
    EXPECT_EQ(TWorkspaceFormat::Read("\"REM WORKSPACETAB0\",\"a" + esc + "b\",,0\r\n")
                  .Tabs.value(0)
                  .Caption,
              "a" + esc + "b");
}

TEST(WorkspaceFormat, ReadingDamagedAndUnusualFiles)
{
    // Empty: no tab, nothing wrong.
    TWorkspaceReadResult r = TWorkspaceFormat::Read(QString());
    EXPECT_TRUE(r.Valid);
    EXPECT_TRUE(r.Tabs.isEmpty());

    // Not a workspace: nothing read.
    r = TWorkspaceFormat::Read("select 1;\r\n\"REM WORKSPACETAB0\",Query1,,0\r\n");
    EXPECT_FALSE(r.Valid);
    EXPECT_TRUE(r.Tabs.isEmpty());

    // The marker is case-sensitive and must start the line.
    EXPECT_FALSE(TWorkspaceFormat::Read("\"rem workspacetab0\",a,,0\r\n").Valid);
    EXPECT_FALSE(TWorkspaceFormat::Read(" \"REM WORKSPACETAB0\",a,,0\r\n").Valid);

    // Short headers read their missing items as empty and keep their lines.
    r = TWorkspaceFormat::Read("\"REM WORKSPACETAB0\",Only caption\r\nselect 1;\r\n"
                               "\"REM WORKSPACETAB1\"\r\nselect 2;\r\n");
    EXPECT_TRUE(r.Valid);
    ExpectSameTabs(r.Tabs, {Tab("Only caption", {"select 1;"}), Tab("", {"select 2;"})});

    // LF and CR line ends are read too and kept; no break after the last line is fine.
    r = TWorkspaceFormat::Read("\"REM WORKSPACETAB0\",a,,2\nx\ry");
    ASSERT_EQ(r.Tabs.size(), 1);
    EXPECT_EQ(r.Tabs[0].Text, "x\ry");

    // A header with an unclosed quote neither stalls nor swallows the next tab.
    r = TWorkspaceFormat::Read("\"REM WORKSPACETAB0\",\"open,,1\r\nx\r\n"
                               "\"REM WORKSPACETAB1\",b,,1\r\ny\r\n");
    ASSERT_EQ(r.Tabs.size(), 2);
    EXPECT_EQ(r.Tabs[0].Text, "x");
    EXPECT_EQ(r.Tabs[1].Caption, "b");
}

// A tab's text comes back as it was: each line's own break, stray bytes, no final break or
// one of any kind, and lines that look like headers; the tabs after it stay.
TEST(WorkspaceFormat, TabTextsComeBackByteForByte)
{
    const QString stray = KeptBytesUtf8::Decode(QByteArrayView("x\xFF\x80y"));
    QList<TWorkspaceTab> tabs;
    for (const QString &text :
         {QStringLiteral("a\r\nb\nc\rd\u2028e"), stray + QStringLiteral("\n"),
          QStringLiteral("end in CR\r"), QStringLiteral("\r\n"),
          QStringLiteral("x\n\"REM WORKSPACETAB1\",y,,1\r  \"REM WORKSPACETAB\n"), QString()}) {
        TWorkspaceTab t;
        t.Caption = QStringLiteral("t%1").arg(tabs.size());
        t.Text = text;
        tabs << t;
    }
    const TWorkspaceReadResult read = TWorkspaceFormat::Read(TWorkspaceFormat::Write(tabs));
    EXPECT_TRUE(read.Valid);
    ExpectSameTabs(read.Tabs, tabs);
}
