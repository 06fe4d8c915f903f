// Start-up pieces without windows: the default font, the style of a stored theme, the
// application's exception handler, the settings-file warnings and the delayed post-start-up
// call.
#include "shell/startup/DelayedPost.h"
#include "shell/startup/RegistryWarningsNotice.h"
#include "shell/startup/ShellExceptionHandler.h"
#include "shell/startup/StartupLook.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbError.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StartupLook, TheDefaultFontIsCappedAtTenPoints)
{
    // The cap only lowers: 12 becomes 10, while 8.5 stays 8.5 and is neither raised nor rounded to
    // a whole size.
    const struct
    {
        qreal system;
        qreal expected;
    } cases[] = {{9, 9}, {10, 10}, {12, 10}, {8.5, 8.5}};
    for (const auto &c : cases) {
        QFont system(QStringLiteral("DejaVu Sans"));
        system.setPointSizeF(c.system);
        const QFont font = StartupLook::CappedDefaultFont(system);
        EXPECT_EQ(font.pointSizeF(), c.expected) << c.system;
        EXPECT_EQ(font.family(), system.family());
    }
}

// Matching respects case and spacing: "dark theme" and "Dark  Theme" with two spaces both fall
// back to "Windows", not to the dark style.
TEST(StartupLook, StoredThemeNamesMapToStylesExactly)
{
    const struct
    {
        const char *theme;
        const char *style;
    } cases[] = {
        {"Windows Default", "Windows"},
        {"Light Theme", "Luna"},
        {"Dark Theme", "Charcoal Dark Slate"},
        {"dark theme", "Windows"},
        {"Dark  Theme", "Windows"},
        {"", "Windows"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupLook::StyleNameFromThemeName(QString::fromUtf8(c.theme)),
                  QString::fromUtf8(c.style))
            << c.theme;
    // Lightness runs from 0 to 255. The wide gap between the two limits leaves room to adjust the
    // colours while still telling a dark window background from a light one.
    EXPECT_LT(
        StartupLook::PaletteForStyle("Charcoal Dark Slate").color(QPalette::Window).lightness(),
        100);
    EXPECT_GT(StartupLook::PaletteForStyle("Windows").color(QPalette::Window).lightness(), 180);
    EXPECT_NE(StartupLook::PaletteForStyle("Windows"), StartupLook::PaletteForStyle("Luna"));
}

TEST(ShellExceptionHandler, TheConnectionManagerIsAskedFirstAndTheErrorIsAlwaysShown)
{
    const struct
    {
        const char *name;
        bool reconnects;
        bool mentionsReconnect;
    } cases[] = {{"reconnected", true, true}, {"not a lost connection", false, false}};
    for (const auto &c : cases) {
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        int offered = 0;
        const EDbConnectionLost lost(QStringLiteral("server closed the connection"));
        // The callback stands in for the connection manager, and its return value decides whether
        // the box mentions the reconnection.
        ShellExceptionHandler::Handle(lost, [&](const std::exception &e) {
            ++offered;
            // Compares addresses: the handler must pass on the very exception it got, so that its
            // actual type is still there to be examined.
            EXPECT_EQ(&e, &lost);
            // Checked inside the callback, since only there can the order of asking and showing be
            // seen.
            EXPECT_TRUE(dialogs.Messages().isEmpty()) << "asked before any box";
            return c.reconnects;
        });
        EXPECT_EQ(offered, 1) << c.name;
        ASSERT_EQ(dialogs.Messages().size(), 1) << c.name;
        const TMessageDialogRequest &box = dialogs.Messages().first();
        EXPECT_EQ(box.type, mtError);
        EXPECT_TRUE(box.text.contains("server closed the connection")) << c.name;
        EXPECT_EQ(box.text.contains("re-established"), c.mentionsReconnect) << c.name;
    }
    EXPECT_EQ(ShellExceptionHandler::MessageText(std::runtime_error("plain"), false), "plain");
}

TEST(RegistryWarningsNotice, ADamagedSettingsFileIsShownOnceNamingTheCopyKeptAside)
{
    // Takes away warnings left by earlier tests, so the single box counted below comes from the
    // file written here.
    TakeRegistryWarnings();
    const QString hive = TRegistry::HiveFileName(HKEY_CURRENT_USER);
    {
        // The block closes the file, which writes out its buffered content, before the registry
        // reads it.
        QFile f(hive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Header and key line are well formed; only the value is bad, since "zz" is no hexadecimal
        // number.
        f.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n"
                "\"a\"=dword:zz\r\n");
    }
    TRegistry reg;
    reg.KeyExists(QStringLiteral("\\Software\\X")); // reads the file
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    EXPECT_TRUE(RegistryWarningsNotice::ShowPending());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    // The wildcard finds the settings file as well as copies whose names begin with its name. The
    // negative lookahead drops exactly "user.reg" and keeps a longer name such as "user.reg.1".
    const QStringList aside = QDir(QFileInfo(hive).absolutePath())
                                  .entryList({QFileInfo(hive).fileName() + "*"}, QDir::Files)
                                  .filter(QRegularExpression("^(?!user\\.reg$)"));
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(dialogs.Messages().first().text.contains(aside.first()))
        << dialogs.Messages().first().text.toStdString();
    EXPECT_EQ(dialogs.Messages().first().type, mtWarning);
    // The first call used up the warning, so a second one reports nothing and adds no box.
    EXPECT_FALSE(RegistryWarningsNotice::ShowPending());
    EXPECT_EQ(dialogs.Messages().size(), 1);
    QFile::remove(hive);
}

// Delays round up to the next full step: 1 gives 100 and 101 gives 200, while 100 stays as it is.
// Zero and negative delays give 0.
TEST(DelayedPost, DelaysCountInStepsOfAHundredMilliseconds)
{
    const int cases[][2] = {{0, 0}, {-5, 0}, {1, 100}, {20, 100}, {100, 100}, {101, 200}};
    for (const auto &c : cases)
        EXPECT_EQ(TDelayedPost::RoundedDelay(c[0]), c[1]) << c[0];
}

// Runs the event loop in slices of up to 10 ms until the condition holds or the time is up. It
// does not report a timeout, so callers check the awaited value themselves.
void spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(DelayedPost, RunsOnceUnlessTerminatedOrItsReceiverIsGone)
{
    QObject receiver;
    int runs = 0;
    new TDelayedPost(&receiver, 0, [&] { ++runs; });
    // Even with a delay of 0 the function waits for the event loop, which has not run yet at this
    // point.
    EXPECT_EQ(runs, 0) << "never inside the call";
    spinUntil([&] { return runs > 0; }, 30000);
    EXPECT_EQ(runs, 1);

    int stopped = 0;
    auto *post = new TDelayedPost(&receiver, 20, [&] { ++stopped; });
    post->Terminate();
    auto gone = std::make_unique<QObject>();
    int orphan = 0;
    new TDelayedPost(gone.get(), 20, [&] { ++orphan; });
    // The receiver is destroyed while its call is still pending; no events were processed in
    // between, so the call cannot have run already.
    gone.reset();
    int later = 0;
    // Started last with the same delay as the two before it, this call serves as a marker: once it
    // has run, the stopped and the orphaned one would have been due too, which gives their zero
    // counts a meaning.
    new TDelayedPost(&receiver, 20, [&] { ++later; });
    spinUntil([&] { return later > 0; }, 30000);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(orphan, 0);
    EXPECT_FALSE(post->Pending());
}

} // namespace
