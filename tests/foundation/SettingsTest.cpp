/*
 * Checks how application settings are kept as text in the registry: typed reads with defaults,
 * sections and keys, window placements, and the lock around shared registry writes. The tests go
 * through the manager from GetAppManager() and then look at the registry directly, so a wrong
 * write cannot be hidden by a matching wrong read. The manager remembers placements by window
 * name, so tests that must not influence one another use different form names. The application
 * main window and the mutex timeout are set for the whole process and are put back at the end of
 * the tests that change them.
 */
#include "foundation/CommaText.h"
#include "foundation/platformutils/JumpList.h"
#include "foundation/settings/App.h"
#include "foundation/settings/FormPosition.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/settings/RegistryLock.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"

#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString kProgramKey = "\\Software\\Korvane\\Tavrimoor";

// Reads past the manager. The marker "<no key>" separates a missing key from a key whose value is
// missing or empty, which gives "".
QString storedText(const QString &key, const QString &name)
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(key) ? reg.ReadString(name) : QStringLiteral("<no key>");
}

TEST(Settings, TypedReadsAndTheirDefaults)
{
    TKorvaneAppManager &app = GetAppManager();
    // Everything is written as text, including the numbers, because the typed reads below convert
    // from text.
    for (const auto &[name, text] : QList<QPair<QString, QString>>{
             {"Empty", ""}, {"Neg", "-3"}, {"Zero", "0"}, {"Bad", "12ab"}, {"Num", "42"}})
        app.WriteString("Typed", name, text);

    struct IntCase
    {
        const char *name;
        int def;
        int expected;
    };
    // The whole text has to be a number: "12ab" gives the default 7 and not 12. An empty value and
    // a missing one give the default as well.
    for (const IntCase &c : {IntCase{"Num", 0, 42}, IntCase{"Neg", 0, -3}, IntCase{"Bad", 7, 7},
                             IntCase{"Empty", 5, 5}, IntCase{"Missing", 9, 9}}) {
        EXPECT_EQ(app.ReadInteger("Typed", c.name, c.def), c.expected) << c.name;
    }
    struct BoolCase
    {
        const char *name;
        bool def;
        bool expected;
    };
    // A number other than zero is true, so "-3" and "42" both are. "Bad" is read with both
    // defaults to show that the result is the default itself and not a fixed answer.
    for (const BoolCase &c :
         {BoolCase{"Neg", false, true}, BoolCase{"Num", false, true}, BoolCase{"Zero", true, false},
          BoolCase{"Bad", true, true}, BoolCase{"Bad", false, false}, BoolCase{"Empty", true, true},
          BoolCase{"Missing", true, true}}) {
        EXPECT_EQ(app.ReadBool("Typed", c.name, c.def), c.expected)
            << c.name << " default " << c.def;
    }
    // For text an empty value is a real value and hides the default, unlike in the number and flag
    // reads above.
    EXPECT_EQ(app.ReadString("Typed", "Empty", "default"), "");
    EXPECT_EQ(app.ReadString("Typed", "Missing", "default"), "default");
    EXPECT_EQ(app.ReadString("NoSuchSection", "X", "d"), "d");
    // Reading from a section that does not exist must not create its key.
    EXPECT_FALSE(TRegistry().KeyExists(kProgramKey + "\\NoSuchSection"));

    app.WriteBool("Typed", "Flag", true);
    app.WriteInteger("Typed", "Int", -5);
    EXPECT_EQ(storedText(kProgramKey + "\\Typed", "Flag"), "1");
    EXPECT_EQ(storedText(kProgramKey + "\\Typed", "Int"), "-5");

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProgramKey + "\\Typed", false));
    reg.WriteInteger("Dword", 1);
    // A value of another type reads as missing, named once among the registry warnings.
    ClearRegistryWarnings();
    EXPECT_EQ(app.ReadString("Typed", "Dword", "default"), "default");
    EXPECT_EQ(app.ReadInteger("Typed", "Dword", 7), 7);
    // Two reads of the same value add one warning, not two. The list was cleared just before, so
    // nothing from earlier tests is counted.
    ASSERT_EQ(RegistryWarnings().size(), 1);
    EXPECT_TRUE(RegistryWarnings().first().contains("\"Dword\"")) << RegistryWarnings().first().toStdString();
}

TEST(Settings, KeysSectionsAndErrors)
{
    TKorvaneAppManager &app = GetAppManager();
    try {
        // Written with try and catch instead of EXPECT_THROW because the message is compared too;
        // ADD_FAILURE reports the case where nothing is raised.
        app.ReadString("", "Name", "");
        ADD_FAILURE() << "an empty section must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Registry section or name not set.");
    }
    EXPECT_THROW(app.WriteString("Section", "", "x"), Exception);
    EXPECT_THROW(app.EraseSection(""), Exception);
    EXPECT_THROW(app.DeleteKey(""), Exception);

    // An empty section stands for the program key itself, without a trailing backslash, although
    // reads and writes refuse an empty section.
    EXPECT_EQ(app.GetRegPath(""), kProgramKey);
    EXPECT_EQ(app.GetRegPath("Options"), kProgramKey + "\\Options");

    // The last argument replaces the program key as the parent of the section, so the value lands
    // beside the program's key and not under it.
    app.WriteString("Tools", "TavrimoorBuild", "77", "\\Software\\Korvane");
    EXPECT_EQ(storedText("\\Software\\Korvane\\Tools", "TavrimoorBuild"), "77");
    EXPECT_EQ(app.ReadString("Tools", "TavrimoorBuild", "", "\\Software\\Korvane"), "77");

    app.WriteString("Gone", "A", "1");
    // The section gets both a value and a subkey, so the two listing calls can be told apart. The
    // same list is passed to both, and the second result holds only "A=1", so the call replaces
    // the old content.
    ASSERT_TRUE(TRegistry().CreateKey(kProgramKey + "\\Gone\\Sub"));
    QStringList names;
    app.GetKeyNames("Gone", names);
    EXPECT_EQ(names, QStringList{"Sub"});
    app.ReadSectionValues("Gone", names);
    EXPECT_EQ(names, QStringList{"A=1"});
    // The section goes although it still has a subkey.
    app.EraseSection("Gone");
    EXPECT_FALSE(app.KeyExists("Gone"));
}

TEST(Settings, ApplicationIdentity)
{
    const TKorvaneAppManager &app = GetAppManager();
    EXPECT_EQ(app.AppName(), "Tavrimoor");
    EXPECT_EQ(app.AppDisplayName(), "Tavrimoor");
    EXPECT_EQ(app.RegKey(), kProgramKey);
    EXPECT_EQ(app.JumpList().ApplicationId(), "Korvane.Tavrimoor");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "Korvane.Tavrimoor");
}

// The window has no parent, so that it stays a top-level window, and keepAlive takes over its
// lifetime.
QWidget *makeWindow(QObject *keepAlive, const QString &name, const QRect &bounds)
{
    auto *w = new QWidget(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setObjectName(name);
    w->setGeometry(bounds);
    // With w as the context object the connection ends if the window is deleted first, so it
    // cannot be deleted twice.
    QObject::connect(keepAlive, &QObject::destroyed, w, [w] { delete w; });
    return w;
}

TEST(Settings, PlacementIsSavedAsSixItemsAndRestored)
{
    QObject owner;
    TKorvaneAppManager &app = GetAppManager();
    const QString placements = kProgramKey + "\\Placements";

    QWidget *saved = makeWindow(&owner, "SavedForm", QRect(120, 80, 400, 300));
    // The object name becomes the name of the stored value.
    app.SaveFormStateEx(saved);
    const QStringList items = SplitStrictCommaText(storedText(placements, "SavedForm"));
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.mid(0, 5), QStringList({"120", "80", "400", "300", "False"}));
    bool ppiOk = false;
    // The last item depends on the screen the test runs on, so it only has to be a positive
    // number.
    EXPECT_GT(items[5].toInt(&ppiOk), 0);
    EXPECT_TRUE(ppiOk);

    const TFormStateOptions ordinary = fsoPosition | fsoSize | fsoMaximized;
    struct Case
    {
        const char *stored;
        QRect expected;
        bool maximized;
    };
    // A corner that lies on no monitor is replaced by 100,100 while the stored size is kept. Text
    // with too few items or without numbers changes nothing, so the window keeps 10,20,30,40. The
    // 144 in the second row does not scale the size: 320 by 240 comes back as stored.
    const Case cases[] = {
        {"130,90,500,350,True", QRect(130, 90, 500, 350), true},          // five items
        {"140,95,320,240,false,144", QRect(140, 95, 320, 240), false},    // any case
        {"5000,5000,300,200,False,96", QRect(100, 100, 300, 200), false}, // on no monitor
        {"-9000,10,300,200,0,96", QRect(100, 100, 300, 200), false},
        {"a,b,c,d,e,f", QRect(10, 20, 30, 40), false}, // leaves as designed
        {"1,2,3,4", QRect(10, 20, 30, 40), false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // A new name for each row, because a name used before might be answered from the manager's
        // placement cache instead of the text just written.
        const QString name = QStringLiteral("Form%1").arg(++n);
        WriteLockedRegString(placements, name, c.stored);
        QWidget *w = makeWindow(&owner, name, QRect(10, 20, 30, 40));
        app.LoadFormStateEx(w, ordinary);
        EXPECT_EQ(w->geometry(), c.expected);
        EXPECT_EQ(w->windowState().testFlag(Qt::WindowMaximized), c.maximized);
    }
}

TEST(Settings, CentredPlacementIgnoresStoredCornerAndMaximized)
{
    QObject owner;
    TKorvaneAppManager &app = GetAppManager();
    QWidget *mainWindow = makeWindow(&owner, "MainForm", QRect(0, 0, 600, 400));
    SetApplicationMainWindow(mainWindow);
    const QString key = "\\Software\\Korvane\\RivazA\\Placements";
    // The stored corner and the True are there to be ignored; only the size 300 by 200 is used.
    // Centred on the 600 by 400 main window that gives x = (600 - 300) / 2 = 150 and y = (400 -
    // 200) / 2 = 100.
    WriteLockedRegString(key, "LoginForm", "700,500,300,200,True,96");

    QWidget *sizeable = makeWindow(&owner, "LoginForm", QRect(5, 5, 100, 80));
    app.LoadFormStateEx(sizeable, fsoSize | fsoCenterOnMainForm, key);
    EXPECT_EQ(sizeable->geometry(), QRect(150, 100, 300, 200));
    EXPECT_FALSE(sizeable->windowState().testFlag(Qt::WindowMaximized));

    QWidget *fixed = makeWindow(&owner, "LoginForm", QRect(5, 5, 100, 80));
    // A window of fixed size keeps its 100 by 80 and is centred with that size: (600 - 100) / 2 =
    // 250 and (400 - 80) / 2 = 160.
    fixed->setFixedSize(100, 80);
    app.LoadFormStateEx(fixed, fsoSize | fsoMaximized | fsoCenterOnMainForm, key);
    EXPECT_EQ(fixed->geometry(), QRect(250, 160, 100, 80));
    // The main window is deleted together with owner when the test ends, so the application must
    // not keep pointing at it.
    SetApplicationMainWindow(nullptr);
}

TEST(Settings, PlacementCacheIsKeyedByValueNameAlone)
{
    QObject owner;
    TKorvaneAppManager &app = GetAppManager();
    QWidget *first = makeWindow(&owner, "Shared", QRect(11, 12, 200, 150));
    app.SaveFormStateEx(first, "\\Software\\KeyOne");
    QWidget *second = makeWindow(&owner, "Shared", QRect(0, 0, 50, 50));
    // Nothing was ever stored under KeyTwo. The placement saved under KeyOne is returned because
    // both windows are named "Shared", so callers with separate keys still need distinct window
    // names.
    app.LoadFormStateEx(second, fsoPosition | fsoSize, "\\Software\\KeyTwo");
    EXPECT_EQ(second->geometry(), QRect(11, 12, 200, 150));
    EXPECT_FALSE(TRegistry().KeyExists("\\Software\\KeyTwo"));
}

TEST(Settings, CentredPositionIsClampedToTheMonitor)
{
    struct Case
    {
        std::optional<QRect> form;
        std::optional<QRect> monitor;
        int w, h;
        QPoint expected;
    };
    const QRect screen(0, 0, 1920, 1080);
    // The first row centres on the form: 100 + (800 - 400) / 2 = 300. In the third, 1800 + (200 -
    // 400) / 2 = 1700 is pulled back to 1920 - 400 = 1520. The right edge wins for a window wider
    // than the monitor: 1920 - 2000 = -80. Without a form, the monitor's centre (1920 - 2000) / 2
    // = -40 is only raised to 0. Halving drops the fraction towards zero, so (100 - 103) / 2 is
    // -1. Without a monitor nothing is clamped.
    const Case cases[] = {
        {QRect(100, 100, 800, 600), screen, 400, 300, QPoint(300, 250)},
        {QRect(-500, 10, 200, 100), screen, 400, 300, QPoint(0, 0)},       // left and top
        {QRect(1800, 900, 200, 200), screen, 400, 300, QPoint(1520, 780)}, // right and bottom
        {QRect(1000, 0, 100, 100), screen, 2000, 100, QPoint(-80, 0)},     // wider than it
        {std::nullopt, screen, 2000, 500, QPoint(0, 290)},                 // on the monitor
        {QRect(0, 0, 100, 100), QRect(-10, -10, 500, 500), 103, 103, QPoint(-1, -1)}, // truncation
        {QRect(5000, 5000, 100, 100), std::nullopt, 50, 50, QPoint(5025, 5025)},
        {std::nullopt, std::nullopt, 50, 50, QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CenteredPositionOnMonitor(c.w, c.h, c.form, c.monitor), c.expected)
            << c.w << "x" << c.h << " expected " << c.expected.x() << "," << c.expected.y();
    }
}

TEST(Settings, LockRoutinesSkipWhenTheLockIsTakenAndReleaseOnErrors)
{
    EXPECT_EQ(ReadLockedRegString("\\Software\\Nowhere", "X"), "");

    // Shortens the wait, so the attempts made while the lock is taken give up quickly.
    TNamedMutex::SetTimeoutOverride(20);
    // Both flags are atomic because one thread sets them while the other polls. The plain bool
    // reentered is enough for its purpose, as it is read only after wait() has joined the thread.
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    bool reentered = false;
    // The lock has to be held by another thread: its owner may take it again, so holding it here
    // would block nothing.
    QThread *holder = QThread::create([&] {
        TNamedMutex other("KorvaneMRURegWrite");
        if (other.WaitFor(1000) != wrSignaled)
            return;
        RunLockedRegUpdate([&] { reentered = true; }); // the owning thread may take it again
        held = true;
        while (!done)
            QThread::msleep(1);
        other.Release();
    });
    holder->start();
    // The second condition ends the loop if the holder could not get the lock and returned without
    // setting held.
    while (!held && !holder->isFinished())
        QThread::msleep(1);
    bool skipped = true;
    RunLockedRegUpdate([&] { skipped = false; });
    WriteLockedRegString("\\Software\\LockTest", "V", "x");
    // Has to come before wait(), because the holder loops until it sees this flag.
    done = true;
    holder->wait();
    delete holder;
    EXPECT_TRUE(reentered);
    EXPECT_TRUE(skipped);
    // The expected text is "" and not "<no key>": the key can be opened, but the value was not
    // written.
    EXPECT_EQ(storedText("\\Software\\LockTest", "V"), "");

    EXPECT_THROW(RunLockedRegUpdate([] { throw Exception("inside"); }), Exception);
    bool after = false;
    // Tried from a second thread, since this one could retake a lock it had failed to release and
    // the check would pass wrongly.
    QThread *other = QThread::create([&] { RunLockedRegUpdate([&] { after = true; }); });
    other->start();
    other->wait();
    delete other;
    EXPECT_TRUE(after) << "the lock must be released when the work raises";
    TNamedMutex::SetTimeoutOverride(-1);
}

} // namespace
