// Favourites scan benchmark: makes the tree, then times (warm, best of N) the scan against
// find(1) counting the same files, and the menu build from the scanned tree.
#include "shell/favourites/FavDir.h"
#include "shell/favourites/FavMenuMgr.h"
#include "shell/favourites/FileSearchThread.h"

#include "../BenchResult.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>

#include <cstdio>

namespace {

constexpr int TopFolders = 50;
// One of the 99 is the deeper folder, so 98 lie directly under each top folder: 50 + 50 * 98 + 50
// = 5,000.
constexpr int SubFolders = 99;     // 50 + 50 * 99 = 5,000 folders
constexpr int FilesPerFolder = 20; // 100,000 files

// Fills each folder with 20 empty files, five of them matching, so the full tree holds 25,000
// matches among 100,000 files.
void MakeTree(const QString &root)
{
    // Mixed case makes the scan compare extensions without regard to case, as find's -iname does.
    static const char *const matching[] = {"sql", "SQL", "Sql", "hwf", "HWF"};
    // "sql.bak" must not count as a match: only the last extension decides.
    static const char *const others[] = {"txt", "png", "csv", "", "sql.bak"};
    auto fill = [](const QString &folder) {
        QDir().mkpath(folder);
        // Indexes 0, 4, 8, 12 and 16 match and take matching[0] to matching[4], so each spelling
        // occurs once per folder.
        for (int i = 0; i < FilesPerFolder; ++i) {
            // A quarter matches; the rest have other or no extensions.
            const QString ext =
                QString::fromLatin1(i % 4 == 0 ? matching[i / 4 % 5] : others[i % 5]);
            QFile f(folder + QStringLiteral("/file%1").arg(i) + (ext.isEmpty() ? "" : "." + ext));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(f.fileName()));
        }
    };
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = root + QStringLiteral("/Top%1").arg(t);
        fill(top);
        for (int s = 0; s < SubFolders - 1; ++s)
            fill(top + QStringLiteral("/sub%1").arg(s));
    }
    // The last 50 folders sit one level deeper.
    for (int t = 0; t < TopFolders; ++t)
        fill(root + QStringLiteral("/Top%1/sub0/deeper").arg(t));
}

// Adds the files of this folder to those of its subfolders, recursively.
qsizetype CountFiles(const TFavDir &d)
{
    qsizetype n = d.FileList.size();
    for (const auto &e : d.DirList())
        n += CountFiles(*e.second);
    return n;
}

// The folder passed in is not counted itself, so the generated tree gives 5,000 without its root.
qsizetype CountFolders(const TFavDir &d)
{
    qsizetype n = d.DirList().size();
    for (const auto &e : d.DirList())
        n += CountFolders(*e.second);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_favscan <tree folder> [runs]\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Zero, negative or non-numeric text becomes 1, so at least one counted run follows the
    // warm-up and the best times are set.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    // An existing folder is measured as it stands, so later calls skip the slow creation.
    if (!QDir(root).exists())
        MakeTree(root);

    // The pipe needs a shell, so the anchor time includes starting sh and both programs.
    const QString findCmd =
        QStringLiteral("find '%1' -type f \\( -iname '*.sql' -o -iname '*.hwf' \\) | wc -l")
            .arg(root);
    qint64 bestFind = -1;
    qint64 bestScan = -1;
    qint64 bestMenu = -1;
    qint64 bestOpen = -1;
    qsizetype found = 0, scanned = 0, folders = 0, topItems = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches and is not counted
        QElapsedTimer t;
        QProcess p;
        t.start();
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), findCmd});
        // -1 waits without a limit; the default would give up after 30 seconds on a slow cold run.
        p.waitForFinished(-1);
        const qint64 findNs = t.nsecsElapsed();
        found = p.readAllStandardOutput().trimmed().toLongLong();

        TFileSearchThread scan(std::make_unique<TFavDir>(root), {"SQL", "HWF"}, nullptr, 0);
        t.restart();
        std::unique_ptr<TFavDir> tree = scan.ScanNow();
        const qint64 scanNs = t.nsecsElapsed();
        // Both counts are taken outside the timed spans and before the tree is moved into the menu
        // manager below.
        scanned = CountFiles(*tree);
        folders = CountFolders(*tree);

        // Declared before the manager, so it outlives the manager that points to it.
        QMenu menu;
        TFavMenuMgr mgr;
        mgr.FavMenuItem = &menu;
        mgr.WorkspaceExtension = QStringLiteral(".HWF");
        t.restart();
        mgr.FavoritesThreadComplete(std::move(tree));
        const qint64 menuNs = t.nsecsElapsed();
        topItems = menu.actions().size();
        // Opening the first folder builds its entries.
        QMenu *first = menu.actions().first()->menu();
        t.restart();
        // Emitting the signal runs the connected slots without showing a popup, so no window work
        // is timed.
        emit first->aboutToShow();
        const qint64 openNs = t.nsecsElapsed();
        if (run == 0)
            continue;
        // -1 means no time yet: 7 then 5 then 6 gives 7, 5, 5.
        auto best = [](qint64 &b, qint64 v) { b = b < 0 ? v : std::min(b, v); };
        best(bestFind, findNs);
        best(bestScan, scanNs);
        best(bestMenu, menuNs);
        best(bestOpen, openNs);
    }
    std::printf("tree: %lld folders scanned, %lld matching files (find counts %lld)%s\n",
                static_cast<long long>(folders), static_cast<long long>(scanned),
                static_cast<long long>(found), scanned == found ? "" : "  MISMATCH");
    // A ratio below 1 means the scan beat find.
    std::printf(
        "scan (best of %d, warm):        %8.1f ms   anchor find|wc -l: %8.1f ms   ratio %.2f\n",
        runs, bestScan / 1e6, bestFind / 1e6, double(bestScan) / double(bestFind));
    std::printf(
        "menu build on the main thread:  %8.2f ms   target < 100 ms (%lld top-level entries)\n",
        bestMenu / 1e6, static_cast<long long>(topItems));
    std::printf("first opening of one folder:    %8.2f ms\n", bestOpen / 1e6);
    BenchResult("scan of 100000 files, warm, vs find | wc -l", bestScan / 1e6, bestFind / 1e6, "ms",
                "x<=1.0");
    BenchResult("menu build on the main thread", bestMenu / 1e6, "ms", "<100");
    BenchResult("first opening of one folder", bestOpen / 1e6, "ms", "none");
    // Only the file counts of the last run decide the exit code; a missed time target does not
    // fail the run.
    return scanned == found ? 0 : 1;
}
