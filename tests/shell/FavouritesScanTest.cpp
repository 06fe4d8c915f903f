// The favourites folder scan and menu without the main window: display names, filters, the
// scanned tree of a fixture folder (links included), the depth cap, the hand-over of the tree
// by a posted event, a refresh during a scan, the menu's entries filled when first opened, and
// where a chosen favourite opens.
#include "shell/favourites/FavDir.h"
#include "shell/favourites/FavMenuMgr.h"
#include "shell/favourites/FavNames.h"
#include "shell/favourites/FavOpenRule.h"
#include "shell/favourites/FileSearchThread.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

#include "../support/WaitForEvents.h"

#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    return TestSupport::WaitForEvents(done, timeoutMs);
}

void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

void Link(const QString &target, const QString &link)
{
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// The tree as indented lines: "name/" for folders (with "(empty)" when IsEmpty), files as
// their names.
void Dump(const TFavDir &dir, int depth, QStringList &out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    for (const auto &[name, sub] : dir.DirList()) {
        out << indent + name + "/" + (sub->IsEmpty() ? " (empty)" : "");
        Dump(*sub, depth + 1, out);
    }
    for (const QString &f : dir.FileList)
        out << indent + f;
}

QStringList Dump(const TFavDir &dir)
{
    QStringList out;
    Dump(dir, 0, out);
    return out;
}

std::unique_ptr<TFavDir> Scan(const QString &root, const QStringList &extensions,
                              std::set<QString> *notes = nullptr)
{
    TFileSearchThread t(std::make_unique<TFavDir>(root), extensions, nullptr, 0);
    std::unique_ptr<TFavDir> tree = t.ScanNow();
    if (notes)
        *notes = t.LinkPathList();
    return tree;
}

} // namespace

TEST(FavNamesTest, DisplayNames)
{
    const struct
    {
        const char *name;
        const char *shown;
    } cases[] = {
        {"REPORTS", "Reports"},
        {"MONTHLY.SQL", "Monthly.sql"},
        {"Monthly.sql", "Monthly.sql"},
        {"monthly.sql", "monthly.sql"}, // any lower-case letter: as written
        {"MY_FILE~1.SQL", "My_file~1.sql"},
        {"2024 REPORT.SQL", "2024 report.sql"}, // the first character is no letter
        {"ÄRGER.SQL", "ÄRGER.SQL"},             // a character above "Z"
        {"A", "A"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FavNames::FavDisplayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown))
            << c.name;
}

TEST(FavNamesTest, FiltersAndExtensions)
{
    EXPECT_EQ(FavNames::FilterExtensions("SQL,.txt"), (QStringList{"SQL", "TXT"}));
    EXPECT_EQ(FavNames::FilterExtensions("sql, ..hwf"), (QStringList{"SQL", "HWF"}));
    EXPECT_EQ(FavNames::FilterExtensions("\"a,b\""), (QStringList{"A,B"}));
    EXPECT_EQ(FavNames::FilterExtensions(""), QStringList());

    EXPECT_EQ(FavNames::MatchExtension("a.Sql"), "SQL");
    EXPECT_EQ(FavNames::MatchExtension("a.tar.gz"), "GZ");
    EXPECT_EQ(FavNames::MatchExtension("README"), "");
    EXPECT_EQ(FavNames::MatchExtension("a."), ".");
    EXPECT_EQ(FavNames::MenuCaption("Tom & Jerry.sql"), "Tom && Jerry.sql");

    // The manager takes new filters only when their text changed.
    TFavMenuMgr m;
    m.SetFilters("SQL, .txt");
    EXPECT_EQ(m.FavoritesExtensions(), (QStringList{"SQL", "TXT"}));
    m.SetFilters("SQL, .txt");
    EXPECT_EQ(m.FavoritesExtensions(), (QStringList{"SQL", "TXT"}));
    m.SetFilters("hwf");
    EXPECT_EQ(m.FavoritesExtensions(), (QStringList{"HWF"}));
}

TEST(FavScanTest, FixtureTreeWithLinks)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath("fav");
    Touch(root + "/top.sql");
    Touch(root + "/NOTES.TXT");
    Touch(root + "/README");    // no extension: never listed
    Touch(root + "/trailing."); // a dot alone is no extension of the filters
    Touch(root + "/image.png");
    Touch(root + "/Reports/Monthly.SQL");
    Touch(root + "/Reports/yearly.Sql");
    Touch(root + "/Reports/Deep/er/still.sql");
    Touch(root + "/Reports/.git/hooks/x.sql"); // version-control folders stay out
    Touch(root + "/.HG/y.sql");
    Touch(root + "/Nothing/here.png"); // no match at any depth: an empty folder
    Touch(tmp.filePath("outside/linked.sql"));
    Link(root, root + "/Reports/to-root");                 // the scanned root
    Link(root + "/Reports", root + "/Reports/Deep/to-up"); // an ancestor
    Link(tmp.filePath("missing"), root + "/dangling");     // dangling: skipped
    Link(tmp.filePath("outside"), root + "/Outside");      // followed
    Link(root + "/top.sql", root + "/alias.sql");          // a link to a file is a file

    std::set<QString> notes;
    const std::unique_ptr<TFavDir> tree = Scan(root, {"SQL", "TXT"}, &notes);
    EXPECT_EQ(Dump(*tree).join("\n").toStdString(), QStringList({
                                                                    "Nothing/ (empty)",
                                                                    "Outside/",
                                                                    "  linked.sql",
                                                                    "Reports/",
                                                                    "  Deep/",
                                                                    "    er/",
                                                                    "      still.sql",
                                                                    "  Monthly.SQL",
                                                                    "  yearly.Sql",
                                                                    "alias.sql",
                                                                    "NOTES.TXT",
                                                                    "top.sql",
                                                                })
                                                        .join("\n")
                                                        .toStdString());
    // The followed link's folder is its target; the skipped ones leave a note.
    EXPECT_EQ(tree->FindDir("outside")->RootPath,
              QFileInfo(tmp.filePath("outside")).canonicalFilePath());
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    int skips = 0;
    for (const QString &n : notes)
        if (n.startsWith("Skip: Link file: "))
            ++skips;
    EXPECT_EQ(skips, 2);
    EXPECT_TRUE(notes.count("Skip: Link file: " + root +
                            "/Reports/to-root  Link Destination: " + canonicalRoot));
}

TEST(FavScanTest, LinkLoopsEnd)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath("a");
    const QString b = tmp.filePath("b");
    Touch(a + "/a.sql");
    Touch(b + "/b.sql");
    Link(b, a + "/to-b");
    Link(a, b + "/to-a");
    const std::unique_ptr<TFavDir> tree = Scan(a, {"SQL"});
    // b is read once through its link; its link back to a is left out.
    EXPECT_EQ(Dump(*tree), (QStringList{"to-b/", "  b.sql", "a.sql"}));
}

TEST(FavScanTest, DepthCapHoldsPerBranch)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath("r");
    QString deep = root + "/a";
    for (int i = 0; i < 105; ++i)
        deep += "/d";
    Touch(deep + "/too-deep.sql");
    Touch(root + "/a/d/shallow.sql");
    Touch(root + "/b/later.sql"); // read after the deep branch hit the cap
    const std::unique_ptr<TFavDir> tree = Scan(root, {"SQL"});
    EXPECT_FALSE(tree->FindDir("b")->IsEmpty());
    EXPECT_EQ(tree->FindDir("b")->FileList, QStringList{"later.sql"});
    EXPECT_EQ(tree->FindDir("a")->FindDir("d")->FileList, QStringList{"shallow.sql"});
    // Folders down to depth 100 were read (the root is depth 1); the deeper file is not seen.
    const TFavDir *d = tree.get();
    int depth = 1;
    while (!d->DirList().empty()) {
        d = d->DirList().front().second.get();
        ++depth;
    }
    EXPECT_EQ(depth, TFileSearchThread::MaxDepth + 1); // the capped folder exists, unread
    EXPECT_TRUE(d->FileList.isEmpty());
}

namespace {

class FavMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = tmp.filePath("fav");
        Touch(root + "/first.sql");
        Touch(root + "/Team.HWF");
        Touch(root + "/R & D/plan.sql");
        Touch(root + "/R & D/SUB/inner.sql");
        Touch(root + "/Empty/x.png");
        menu.addAction("Refresh Favorites"); // the fixed commands stay
        menu.addSeparator();
        m.FavMenuItem = &menu;
        m.WorkspaceExtension = ".hwf";
        m.SQLFileIcon = QIcon(sqlPixmap());
        m.WorkspaceIcon = QIcon(wsPixmap());
        m.FavRunProc = [this](const QString &p) { clicked << p; };
        m.SetFavRoot(root);
        m.SetFilters("SQL,HWF");
    }
    static QPixmap sqlPixmap()
    {
        QPixmap p(8, 8);
        p.fill(Qt::blue);
        return p;
    }
    static QPixmap wsPixmap()
    {
        QPixmap p(8, 8);
        p.fill(Qt::red);
        return p;
    }
    QStringList Texts(const QMenu &in) const
    {
        QStringList t;
        for (const QAction *a : in.actions())
            t << (a->isSeparator() ? "-" : a->text());
        return t;
    }
    QMenu *Sub(const QMenu &in, const QString &text) const
    {
        for (QAction *a : in.actions())
            if (a->text() == text)
                return a->menu();
        return nullptr;
    }

    QTemporaryDir tmp;
    QString root;
    QMenu menu;
    TFavMenuMgr m;
    QStringList clicked;
};

} // namespace

TEST_F(FavMenuTest, EntriesAfterTheScanSubmenusFilledWhenOpened)
{
    m.RefreshFavMenu();
    ASSERT_TRUE(m.WaitForScan(60000));
    ASSERT_TRUE(WaitFor([&] { return menu.actions().size() > 2; }));
    EXPECT_EQ(Texts(menu),
              (QStringList{"Refresh Favorites", "-", "R && d", "first.sql", "Team.HWF"}));
    EXPECT_TRUE(menu.menuAction()->isVisible());

    QMenu *rd = Sub(menu, "R && d");
    ASSERT_TRUE(rd);
    EXPECT_TRUE(rd->actions().isEmpty()); // not built until opened
    emit rd->aboutToShow();
    EXPECT_EQ(Texts(*rd), (QStringList{"Sub", "plan.sql"}));
    emit rd->aboutToShow(); // a second opening adds nothing
    EXPECT_EQ(Texts(*rd), (QStringList{"Sub", "plan.sql"}));
    EXPECT_EQ(rd->menuAction()->statusTip(), root + "/R & D");

    // The workspace icon follows the extension without regard to case.
    for (QAction *a : menu.actions()) {
        const QRgb pixel = a->icon().pixmap(8, 8).toImage().pixel(2, 2);
        if (a->text() == "Team.HWF") {
            EXPECT_EQ(pixel, QColor(Qt::red).rgb());
        } else if (a->text() == "first.sql") {
            EXPECT_EQ(pixel, QColor(Qt::blue).rgb());
        }
    }
    // A chosen file reports its full path.
    for (QAction *a : rd->actions())
        if (a->text() == "plan.sql")
            a->trigger();
    EXPECT_EQ(clicked, QStringList{root + "/R & D/plan.sql"});

    // A short root hides the menu and removes the scanned entries, not the fixed ones.
    m.SetFavRoot("/");
    m.RefreshFavMenu();
    EXPECT_FALSE(menu.menuAction()->isVisible());
    EXPECT_EQ(Texts(menu), (QStringList{"Refresh Favorites", "-"}));
}

TEST_F(FavMenuTest, RefreshDuringAScanDeliversOnlyTheSecondTree)
{
    const QString second = tmp.filePath("second");
    Touch(second + "/only-second.sql");
    QSemaphore gate;
    std::atomic<int> scans{0};
    std::atomic<bool> firstReached{false};
    m.OnScanCreated = [&](TFileSearchThread &t) {
        const int n = ++scans;
        if (n == 1)
            t.BeforeFolder = [&, th = &t](const QString &) {
                firstReached = true;
                // Held until the refresh stops it.
                while (!th->isInterruptionRequested())
                    gate.tryAcquire(1, 10);
            };
    };
    m.RefreshFavMenu();
    ASSERT_TRUE(WaitFor([&] { return firstReached.load(); }));
    m.SetFavRoot(second);
    m.RefreshFavMenu();
    ASSERT_TRUE(m.WaitForScan(60000));
    ASSERT_TRUE(WaitFor([&] { return menu.actions().size() > 2; }));
    QApplication::processEvents();
    EXPECT_EQ(Texts(menu), (QStringList{"Refresh Favorites", "-", "only-second.sql"}));
}

TEST_F(FavMenuTest, AResultPostedBeforeARefreshIsDropped)
{
    m.RefreshFavMenu();
    ASSERT_TRUE(m.WaitForScan(60000)); // finished and posted, not yet delivered
    const QString second = tmp.filePath("second");
    Touch(second + "/only-second.sql");
    QSemaphore release;
    std::atomic<bool> held{false};
    m.OnScanCreated = [&](TFileSearchThread &t) {
        t.BeforeFolder = [&](const QString &) {
            held = true;
            release.acquire();
        };
    };
    m.SetFavRoot(second);
    m.RefreshFavMenu();
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    // The first scan's result reaches the manager now and must not show.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Texts(menu), (QStringList{"Refresh Favorites", "-"}));
    release.release(1000);
    ASSERT_TRUE(m.WaitForScan(60000));
    ASSERT_TRUE(WaitFor([&] { return menu.actions().size() > 2; }));
    EXPECT_EQ(Texts(menu), (QStringList{"Refresh Favorites", "-", "only-second.sql"}));
}

TEST(FavOpenRuleTest, WhereAFavouriteOpens)
{
    using K = TFavOpenKind;
    const struct
    {
        const char *path;
        bool shift, ticked, hasTab, idleStartup;
        K kind;
    } cases[] = {
        {"/f/a.sql", false, false, true, false, K::NewTab},
        {"/f/a.sql", true, false, true, false, K::CurrentTab},
        {"/f/a.sql", false, true, true, false, K::CurrentTab},
        {"/f/a.sql", false, false, true, true, K::CurrentTab},
        {"/f/a.sql", true, true, false, false, K::NewTab}, // no tab to load into
        {"/f/w.HwF", true, true, true, true, K::Workspace},
        {"/f/w.hwf.sql", false, false, true, false, K::NewTab},
    };
    for (const auto &c : cases) {
        TFavOpenInput in;
        in.Path = c.path;
        in.WorkspaceExtension = ".HWF";
        in.ShiftHeld = c.shift;
        in.OpenIntoCurrentTicked = c.ticked;
        in.HasTab = c.hasTab;
        in.CurrentIsIdleStartupTab = c.idleStartup;
        EXPECT_EQ(FavOpenKind(in), c.kind)
            << c.path << " " << c.shift << c.ticked << c.hasTab << c.idleStartup;
    }
}
