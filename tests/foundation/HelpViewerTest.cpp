// The help viewer: the argument forms it starts the help program with, and what happens when
// the program is missing.
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/help/EBookHelpViewer.h"
#include "foundation/help/HelpKeyFilter.h"
#include "foundation/help/HelpManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Launch
{
    QString program;
    QStringList arguments;
};

// Installs a launcher that records every start instead of running anything.
class RecordedLaunches
{
public:
    RecordedLaunches()
    {
        // The viewer is shared by the whole program and the launcher captures this object, so the
        // destructor has to take it out again.
        EBookHelpViewer().SetLauncher([this](const QString &program, const QStringList &args) {
            launches.append({program, args});
            // An empty text reports a successful start; anything else would be the error message.
            return QString();
        });
    }
    ~RecordedLaunches()
    {
        EBookHelpViewer().SetLauncher({});
        // The help file is reset as well, so that a path set by one test does not reach the next.
        THelpManager::Instance().SetHelpFile(QString());
    }
    QList<Launch> launches;
};

} // namespace

TEST(HelpViewer, EachRequestStartsTheHelpProgramWithItsArgument)
{
    RecordedLaunches recorded;
    TEBookHelpViewer &viewer = EBookHelpViewer();
    THelpManager &help = THelpManager::Instance();

    EXPECT_TRUE(help.HelpContext(1234));
    EXPECT_TRUE(help.HelpKeyword("options"));
    EXPECT_TRUE(help.HelpTopic("login"));
    EXPECT_TRUE(help.ShowTableOfContents());
    viewer.DisplayIndex();
    viewer.DisplaySearch();
    viewer.DisplayTopic("topic", "anchor");
    EXPECT_TRUE(viewer.CallWinHelp(nullptr, QString(), 11, 0));

    // One entry per call above, in the same order. A context number goes into "contextid", while a
    // keyword or topic becomes a page name ending in ".htm". The other five calls start the
    // program with no argument, even DisplayTopic, which was given a topic and an anchor.
    const QList<QStringList> expected{{"index.html?contextid=1234"},
                                      {"index.html?options.htm"},
                                      {"index.html?login.htm"},
                                      {},
                                      {},
                                      {},
                                      {},
                                      {}};
    // Stops the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(recorded.launches.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorded.launches[i].arguments, expected[i]) << i;
        // With no help file set, the program is looked for beside the running executable.
        EXPECT_EQ(recorded.launches[i].program,
                  QDir(QCoreApplication::applicationDirPath()).filePath("Tavrimoor_Help"));
    }
    EXPECT_TRUE(viewer.Initialized());
}

TEST(HelpViewer, HelpFileNamesTheProgramAndShutDownResets)
{
    RecordedLaunches recorded;
    TEBookHelpViewer &viewer = EBookHelpViewer();
    // A help file set here replaces the default program path for the launches that follow.
    THelpManager::Instance().SetHelpFile("/opt/tavrimoor/Tavrimoor_Help");
    viewer.DisplayHelpByContext(7, QString());
    ASSERT_EQ(recorded.launches.size(), 1);
    EXPECT_EQ(recorded.launches[0].program, "/opt/tavrimoor/Tavrimoor_Help");
    // A name passed in comes back unchanged, even though another help file is set.
    EXPECT_EQ(viewer.GetHelpFile("other"), "other");
    EXPECT_EQ(viewer.GetViewerName(), "");
    EXPECT_EQ(viewer.GetHelpStrings("grid"), QStringList{": grid"});
    EXPECT_GT(viewer.ViewerID(), 0);

    viewer.ShutDown();
    EXPECT_FALSE(viewer.Initialized());
    // After the help manager's own shutdown, unregistering again does nothing.
    viewer.InternalShutDown();
}

TEST(HelpViewer, MissingHelpProgramShowsAClearError)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("Tavrimoor_Help");
    // No RecordedLaunches here: the viewer keeps its own launcher, and the path points into an
    // empty folder.
    THelpManager::Instance().SetHelpFile(missing);
    TScriptedDialogProvider dialogs;
    // Catches the error box, which would otherwise wait for a user.
    TDialogProviderScope scope(dialogs);

    EXPECT_FALSE(THelpManager::Instance().HelpContext(1234));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).type, mtError);
    // Named without the folder it was looked for in.
    EXPECT_EQ(dialogs.Messages().at(0).text,
              "The help is not installed: \"Tavrimoor_Help\" was not found in the program's "
              "folder.");

    // The viewer itself raises; the help manager turns that into the box above.
    EXPECT_THROW(EBookHelpViewer().ShowHelp("x"), EHelpError);
    // Reset by hand, since no RecordedLaunches does it in this test.
    THelpManager::Instance().SetHelpFile(QString());
}

TEST(HelpViewer, RealLauncherStartsTheProgramDetachedWithOneArgument)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("Tavrimoor_Help");
    const QString output = dir.filePath("args.txt");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script prints the argument count and then each argument, each followed by "|". It writes
    // to a temporary name and renames the file at the end, so once the result exists it is
    // complete.
    script.write(QString("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                     .arg(output)
                     .toUtf8());
    // Closed before the start, so that the text is written out and the system does not refuse to
    // run a file still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(StartDetachedProgram(program, {"index.html?contextid=5"}), QString());
    QFile result(output);
    // A detached program leaves nothing to wait on, so the test polls for its output for up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.exists(); }, 10000));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "1|index.html?contextid=5|");

    // A file that is there but cannot be run.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(StartDetachedProgram(plain.fileName(), {}), "Permission denied");
}

TEST(HelpViewer, F1AsksForTheNearestHelpContextOrKeyword)
{
    RecordedLaunches recorded;
    THelpKeyFilter::Install();
    // A second installation must change nothing; two active filters would start the help twice for
    // one key press.
    THelpKeyFilter::Install();
    QWidget window;
    // Neither edit nor panel has a context, so F1 in edit has to climb two parents to find 300.
    SetHelpContext(&window, 300);
    auto *panel = new QWidget(&window);
    auto *edit = new QLineEdit(panel);
    auto *other = new QLineEdit(&window);
    // The widget's own keyword is nearer than the window's context and must win.
    SetHelpKeyword(other, "bindvariables");

    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(other, Qt::Key_F1);
    QTest::keyClick(edit, Qt::Key_F2);
    QWidget bare;
    QTest::keyClick(&bare, Qt::Key_F1);

    // Four keys were pressed but only two may start the help: F2 is not the help key, and bare has
    // neither a context nor a keyword to ask for.
    ASSERT_EQ(recorded.launches.size(), 2);
    EXPECT_EQ(recorded.launches[0].arguments, QStringList{"index.html?contextid=300"});
    EXPECT_EQ(recorded.launches[1].arguments, QStringList{"index.html?bindvariables.htm"});
}
