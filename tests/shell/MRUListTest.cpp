// The recent-files lists: their comma text, dedupe and cut, the registry value under the
// lock, and the menu that shows them.
#include "shell/files/MRUList.h"
#include "shell/files/MRUMenuHandler.h"

#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// The list under test and the raw helpers below share this path, so what the list reports can be
// compared with what the registry holds.
const QString kKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\MRUFiles");

QString Stored()
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(kKey))
        return QStringLiteral("<none>");
    return reg.ReadString(QStringLiteral("Filelist"));
}

// Plants a text without going through Add. A failed ASSERT_TRUE leaves only this helper; the
// calling test runs on.
void Store(const QString &text)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("Filelist"), text);
}

class MRUListTest : public testing::Test
{
protected:
    // Wipes the branch so that no test starts with names left by another.
    void SetUp() override { TRegistry().DeleteKey(QStringLiteral("\\Software")); }
    TMRUList list{kKey, QStringLiteral("Filelist")};
};

// Runs in the child process and never lets go of the lock, so the parent has to kill it.
int HoldMRULock(const QStringList &)
{
    TNamedMutex mutex(QStringLiteral("KorvaneMRURegWrite"));
    if (mutex.WaitFor(10000) != wrSignaled)
        return 1;
    std::printf("held\n");
    // Output to a pipe is buffered. Without the flush the parent would wait in vain, as the loop
    // below never ends.
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
TAVRIMOOR_TEST_CHILD("mru-lock-holder", HoldMRULock);

} // namespace

TEST_F(MRUListTest, CommaTextKeepsAwkwardNames)
{
    struct Case
    {
        QStringList Names;
        QString Text;
    };
    // A comma or a quote puts a name in quotes and doubles its inner quotes; spaces, even leading
    // ones, do not.
    const Case cases[] = {
        {{}, ""},
        {{"/a/b.sql"}, "/a/b.sql"},
        {{"/my scripts/a b.sql", " lead.sql"}, "/my scripts/a b.sql, lead.sql"},
        {{"/x/a,b.sql", "/x/c.sql"}, "\"/x/a,b.sql\",/x/c.sql"},
        {{"/x/say \"hi\".sql"}, "\"/x/say \"\"hi\"\".sql\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TMRUList::Format(c.Names), c.Text);
        EXPECT_EQ(TMRUList::Parse(c.Text), c.Names) << c.Text.toStdString();
        list.Clear();
        // Add puts a name in front, so going backwards stores the names in their given order. No
        // case reaches the maximum of 9.
        for (auto it = c.Names.crbegin(); it != c.Names.crend(); ++it)
            list.Add(*it, 9);
        // For the case without names this shows that Clear alone leaves an empty value, not a
        // missing key.
        EXPECT_EQ(Stored(), c.Text);
        EXPECT_EQ(list.Read(), c.Names);
    }
    // Empty entries name no file.
    EXPECT_EQ(TMRUList::Parse(",/a.sql,,/b.sql,"), (QStringList{"/a.sql", "/b.sql"}));
}

TEST_F(MRUListTest, AddMovesACaseVariantToTheFrontAndCutsToTheMaximum)
{
    EXPECT_EQ(list.Read(), QStringList{}); // no key yet
    for (const char *name : {"/d.sql", "/c.sql", "/b.sql", "/a.sql"})
        list.Add(name, 4);
    EXPECT_EQ(Stored(), "/a.sql,/b.sql,/c.sql,/d.sql");
    // The new spelling replaces "/c.sql" and moves to the front; the count stays at four.
    list.Add("/C.SQL", 4);
    EXPECT_EQ(Stored(), "/C.SQL,/a.sql,/b.sql,/d.sql");
    // A fifth name pushes out the last one, "/d.sql".
    list.Add("/e.sql", 4);
    EXPECT_EQ(Stored(), "/e.sql,/C.SQL,/a.sql,/b.sql");
    list.Remove("/A.sql");
    EXPECT_EQ(Stored(), "/e.sql,/C.SQL,/b.sql");
    list.Remove("/nothing.sql");
    EXPECT_EQ(Stored(), "/e.sql,/C.SQL,/b.sql");
    list.Clear();
    EXPECT_EQ(Stored(), "");
}

TEST_F(MRUListTest, MenuShowsTheStoredOrderAndReportsClicks)
{
    Store("/a.sql,/b.sql,/c.sql,\"/x,y.sql\"");
    QMenu menu;
    TKVMRUMenuHandler handler;
    QStringList clicked;
    handler.SetMaxItems(3);
    handler.AddMRUFilename("/ignored.sql"); // not configured yet: nothing happens
    EXPECT_TRUE(handler.MenuNames().isEmpty());
    handler.Initialize(&menu, kKey, "Filelist", [&](const QString &f) { clicked << f; });
    EXPECT_EQ(handler.MenuNames(), (QStringList{"/a.sql", "/b.sql", "/c.sql"}));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "&1 /a.sql");
    // The callback gets the bare name, without the "&1 " style prefix of the menu text.
    menu.actions()[1]->trigger();
    EXPECT_EQ(clicked, QStringList{"/b.sql"});

    handler.AddMRUFilename("/B.SQL");
    EXPECT_EQ(handler.MenuNames(), (QStringList{"/B.SQL", "/a.sql", "/c.sql"}));
    // "/x,y.sql", stored but beyond the three shown, is cut from the registry by this change.
    EXPECT_EQ(Stored(), "/B.SQL,/a.sql,/c.sql");
    handler.RemoveMRUFilename("/a.sql");
    EXPECT_EQ(handler.MenuNames(), (QStringList{"/B.SQL", "/c.sql"}));
    EXPECT_EQ(Stored(), "/B.SQL,/c.sql");
}

// Another running copy holding the named lock "KorvaneMRURegWrite" once made a change skip the
// stored list: a change is now merged into what the settings file holds under the file's own
// lock, so it is stored whoever holds the named one.
TEST_F(MRUListTest, ASecondProcessHoldingTheNamedLockNoLongerLosesAChange)
{
    Store("/a.sql");
    QMenu menu;
    TKVMRUMenuHandler handler;
    handler.Initialize(&menu, kKey, "Filelist", {});

    QProcess holder;
    holder.start(TestSupport::executablePath(), {"--tavrimoor-child=mru-lock-holder"});
    // Only the child's line proves that it has the lock; going on earlier would make the test a
    // race.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
    TNamedMutex::SetTimeoutOverride(20);
    handler.AddMRUFilename("/b.sql");
    handler.RemoveMRUFilename("/a.sql");
    // Read before the child is killed, so the result cannot owe anything to the lock being freed.
    const QStringList whileHeld = list.Read();
    TNamedMutex::SetTimeoutOverride(-1);
    holder.kill();
    holder.waitForFinished(30000);

    EXPECT_EQ(handler.MenuNames(), QStringList{"/b.sql"});
    EXPECT_EQ(whileHeld, QStringList{"/b.sql"});
    EXPECT_EQ(Stored(), "/b.sql");
    handler.AddMRUFilename("/c.sql");
    EXPECT_EQ(Stored(), "/c.sql,/b.sql");
}
