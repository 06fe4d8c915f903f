// The command line's plan for the post-start-up step: login, start script, files, start-up tabs.
#include "shell/mainwindow/PostStartupPlan.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// One row of the table below. The rows fill it by position, so a field added or moved here shifts
// the values after it in each row: the inputs come first, then from startFile on what the plan
// must hold.
struct PlanCase
{
    const char *name;
    QStringList files;
    bool hasA = false;
    QString a;
    // Matched as whole strings, so a.sql is found only if the planner has first turned it into
    // /w/a.sql.
    QSet<QString> existing; // absolute names under /w
    int startupTabs = 1;
    // expected
    QString startFile;
    QStringList args;
    QStringList messages;
    // In the order the plan opens them.
    QStringList opens; // "name" or "!name" for a missing one
    int tabs = 0;
};

// Sets no user, password or unmatched quote, so the rows cover only files, start script and
// start-up tabs.
TPostStartupPlan PlanOf(const PlanCase &c)
{
    TPostStartupInput in;
    in.Files = c.files;
    in.HasStartFile = c.hasA;
    in.StartFile = c.a;
    in.BaseFolder = QStringLiteral("/w");
    in.StartupTabs = c.startupTabs;
    in.WorkspaceExtension = QStringLiteral(".HWF");
    const QSet<QString> existing = c.existing;
    in.FileExists = [existing](const QString &f) { return existing.contains(f); };
    return TPostStartupPlanner::Plan(in);
}

} // namespace

TEST(PostStartupPlan, CommandLineTable)
{
    // The name is reported as resolved against the base folder: gone.sql becomes /w/gone.sql.
    const QString missing =
        QStringLiteral("Commandline Start file: /w/gone.sql\nCould not be found.");
    // The last number of a row tells whether the start-up tabs survive. They do only when no start
    // script is found and no listed file exists: 3 tabs with two existing files give 0, 2 tabs
    // with only the missing x.sql give 2.
    const PlanCase cases[] = {
        {"no arguments: the start-up tabs", {}, false, {}, {}, 3, {}, {}, {}, {}, 3},
        {"files open, no start-up tabs",
         {"a.sql", "/abs/b.sql"},
         false,
         {},
         {"/w/a.sql", "/abs/b.sql"},
         3,
         {},
         {},
         {},
         {"/w/a.sql", "/abs/b.sql"},
         0},
        {"a missing file is reported and start-up tabs still come",
         {"x.sql"},
         false,
         {},
         {},
         2,
         {},
         {},
         {},
         {"!/w/x.sql"},
         2},
        {"-a runs the script; the plain arguments are its arguments",
         {"a", "b"},
         true,
         "s.sql",
         {"/w/s.sql", "/w/a", "/w/b"},
         1,
         "/w/s.sql",
         {"a", "b"},
         {},
         {},
         0},
        {"@script a b",
         {"@s.sql", "a", "b"},
         false,
         {},
         {"/w/s.sql"},
         1,
         "/w/s.sql",
         {"a", "b"},
         {},
         {},
         0},
        {"@ with quotes",
         {"@\"my s.sql\"", "'x y'"},
         false,
         {},
         {"/w/my s.sql"},
         1,
         "/w/my s.sql",
         {"x y"},
         {},
         {},
         0},
        {"-a plus @: the @ argument wins",
         {"@t.sql", "a"},
         true,
         "s.sql",
         {"/w/s.sql", "/w/t.sql"},
         1,
         "/w/t.sql",
         {"a"},
         {},
         {},
         0},
        // A missing start script is reported and what followed it opens as files.
        {"-a missing: reported, arguments open as files",
         {"a.sql", "b.sql"},
         true,
         "gone.sql",
         {"/w/a.sql"},
         3,
         {},
         {},
         {missing},
         {"/w/a.sql", "!/w/b.sql"},
         0},
        {"-a missing, nothing else: start-up tabs",
         {},
         true,
         "gone.sql",
         {},
         2,
         {},
         {},
         {missing},
         {},
         2},
    };
    for (const PlanCase &c : cases) {
        // The checks below don't stop the loop, so the row's name is what tells failures apart.
        SCOPED_TRACE(c.name);
        const TPostStartupPlan p = PlanOf(c);
        EXPECT_FALSE(p.Terminate);
        EXPECT_EQ(p.StartFile, c.startFile);
        EXPECT_EQ(p.StartArgs, c.args);
        EXPECT_EQ(p.StartMessages, c.messages);
        // Folding the Exists flag into the name lets one comparison check names, order and
        // existence: a missing x.sql becomes !/w/x.sql.
        QStringList opens;
        for (const TPostStartupOpen &o : p.Opens)
            opens << (o.Exists ? o.FileName : QLatin1Char('!') + o.FileName);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(p.StartupTabs, c.tabs);
    }
}

// A user and a file are given as well, to show that neither gets into the plan once a quote is
// unmatched.
TEST(PostStartupPlan, UnmatchedQuoteEndsBeforeAnythingElse)
{
    TPostStartupInput in;
    in.UnmatchedQuote = true;
    in.HasUser = true;
    in.User = QStringLiteral("k");
    in.Files = {QStringLiteral("a.sql")};
    const TPostStartupPlan p = TPostStartupPlanner::Plan(in);
    EXPECT_TRUE(p.Terminate);
    EXPECT_EQ(p.TerminateMessage,
              QStringLiteral("Unmatched quote in commandline arguments.  Please fix and restart."));
    EXPECT_TRUE(p.LoginKey.isEmpty());
    EXPECT_TRUE(p.Opens.isEmpty());
    EXPECT_EQ(p.StartupTabs, 0);
}

TEST(PostStartupPlan, LoginPasswordFromEncryptedOrPlainSwitch)
{
    TPostStartupInput in;
    in.HasUser = true;
    in.User = QStringLiteral("prod");
    in.PlainPw = QStringLiteral("plain");
    // The prefix shows in the result whether the password went through Decrypt.
    in.Decrypt = [](const QString &hex) { return QStringLiteral("dec:") + hex; };
    EXPECT_EQ(TPostStartupPlanner::Plan(in).LoginPw, QStringLiteral("plain"));
    // PlainPw is still set, so this plan also shows that the encrypted password wins over the
    // plain one.
    in.EncryptedPw = QStringLiteral("ABCD");
    const TPostStartupPlan p = TPostStartupPlanner::Plan(in);
    EXPECT_EQ(p.LoginKey, QStringLiteral("prod"));
    EXPECT_EQ(p.LoginPw, QStringLiteral("dec:ABCD"));
    in.HasUser = false; // without -u the login window opens: no key, no password
    EXPECT_TRUE(TPostStartupPlanner::Plan(in).LoginPw.isEmpty());
}

TEST(PostStartupPlan, WorkspaceFilesAreToldApartByExtension)
{
    TPostStartupInput in;
    // The lower-case .hwf must match the extension .HWF, so case is ignored.
    in.Files = {QStringLiteral("a.hwf"), QStringLiteral("b.sql")};
    in.BaseFolder = QStringLiteral("/w");
    in.WorkspaceExtension = QStringLiteral(".HWF");
    in.FileExists = [](const QString &) { return true; };
    const TPostStartupPlan p = TPostStartupPlanner::Plan(in);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(p.Opens.size(), 2);
    EXPECT_TRUE(p.Opens[0].Workspace);
    EXPECT_FALSE(p.Opens[1].Workspace);
}

TEST(PostStartupPlan, ArgsTextQuotesEachArgument)
{
    // Arguments are joined by a space and a quote inside one is doubled. The empty one is kept as
    // a pair of quotes, so it still counts as an argument.
    EXPECT_EQ(TPostStartupPlanner::ArgsText({"a", "say \"hi\"", ""}),
              QStringLiteral("\"a\" \"say \"\"hi\"\"\" \"\""));
    EXPECT_EQ(TPostStartupPlanner::ArgsText({}), QString());
}
