// What the running copy does with a hand-over: existing files open (workspaces by extension,
// any case), the "-a" script opens and runs, missing names are reported one by one, and the
// answer is "handled" only when something was opened.
#include "shell/instance/HandOverPlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HandOverPlanTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no case runs against a folder
    // that lacks its files.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The files stay empty because the plan is checked only for names. "WS2.HwF" differs in
        // case from both "HWF" and ".hwf", the extensions the tests pass.
        for (const char *name : {"a.sql", "ws.hwf", "WS2.HwF", "run.sql"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(HandOverPlanTest, OpensWhatExistsReportsWhatDoesNotAndRunsTheScript)
{
    // The names from path() are already absolute, so the sender's folder "/elsewhere" must not
    // affect them.
    const TInstanceHandOver handOver{QStringLiteral("/elsewhere"),
                                     {path("a.sql"), path("missing.sql"), path("ws.hwf"),
                                      path("WS2.HwF"), "-x", "-a:" + path("run.sql")}};
    const THandOverPlan plan = PlanHandOver(handOver, QStringLiteral("HWF"), false, false);
    const QList<THandOverPlan::TFile> open = {
        {path("a.sql"), false}, {path("ws.hwf"), true}, {path("WS2.HwF"), true}};
    // The list comparison also fixes the order: files open in argument order, and the script stays
    // out of this list.
    EXPECT_EQ(plan.Open, open);
    EXPECT_EQ(plan.Missing, QStringList{path("missing.sql")});
    EXPECT_EQ(plan.Script, path("run.sql"));
    EXPECT_TRUE(plan.Handled());
}

TEST_F(HandOverPlanTest, TheAnswerIsNotHandledWhenNothingOpens)
{
    // The two declined rows and the last row all send "a.sql", which exists in the sender's
    // folder. Only the flags differ, so they alone turn handled from true to false.
    const struct
    {
        const char *name;
        QStringList arguments;
        bool skipSetting;
        bool shift;
        bool handled;
        // A missing start script counts like a missing file, so "-a:/no/such/s.sql" gives 1.
        int missing;
    } cases[] = {
        {"no arguments", {}, false, false, false, 0},
        {"only switches", {"-x", "-u:k"}, false, false, false, 0},
        {"only missing files", {"/no/such/1.sql", "/no/such/2.sql"}, false, false, false, 2},
        {"missing start script", {"-a:/no/such/s.sql"}, false, false, false, 1},
        {"SkipInstanceHandler", {"a.sql"}, true, false, false, 0},
        {"Shift held", {"a.sql"}, false, true, false, 0},
        {"a relative name against the sender's folder", {"a.sql"}, false, false, true, 0},
    };
    for (const auto &c : cases) {
        // The extension has a leading dot here and none in the other tests.
        const THandOverPlan plan =
            PlanHandOver({dir.path(), c.arguments}, QStringLiteral(".hwf"), c.skipSetting, c.shift);
        EXPECT_EQ(plan.Handled(), c.handled) << c.name;
        EXPECT_EQ(plan.Missing.size(), c.missing) << c.name;
        EXPECT_EQ(plan.Declined, c.skipSetting || c.shift) << c.name;
    }
}

TEST_F(HandOverPlanTest, AnAtSignIsPartOfAFileNameHere)
{
    // "run.sql" exists in this folder, so dropping the "@" would find a file and fail the test.
    const THandOverPlan plan = PlanHandOver({dir.path(), {"@run.sql"}}, "HWF", false, false);
    EXPECT_TRUE(plan.Open.isEmpty());
    EXPECT_TRUE(plan.Script.isEmpty());
    // A missing relative name is reported as it was sent, without the folder in front.
    EXPECT_EQ(plan.Missing, QStringList{"@run.sql"});
}

} // namespace
