// The result grid at 1920 x 1080, 10 columns:
//  - 1,000 page-downs, each with a full repaint, over fake cells of 100 and 100,000,000 rows
//    and (with TAVRIMOOR_TEST_PG) over 1,000,000 rows fetched from PostgreSQL into the row
//    store, read through the cell callback as the grid manager would;
//  - a Shift-click on the row numbers selecting all 1,000,000 rows;
//  - CopyToString of 100,000 rows x 10 columns, against psql -At printing the same rows;
//  - the memory the grid itself adds beyond the data.
#include "../BenchChild.h"
#include "../BenchResult.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleFactory>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Cols = 10;
constexpr int Pages = 1000;

// Yields exactly as many columns as Cols. The only place marker is the %1 that takes the row
// count; the other percent signs are followed by a blank and stay SQL modulo. The store's fetch
// and psql share this text, so both sides handle the same shape of row.
const char *const PgSql =
    "SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', g % 2 = 0, g * 7, "
    "'row ' || g, g / 3.0, (g % 1000)::text, g - 500000 FROM generate_series(1, %1) g";

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   1234 kB" gives 1234. Callers use the difference of two readings,
    // taken before and after a grid is built and paged.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void PressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = {})
{
    // sendEvent returns only after the widget has handled the key, so callers can time the effect
    // without running the event loop.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void Click(QWidget *w, QPoint at, Qt::KeyboardModifiers mods = {})
{
    // The pressed button is in the button state for the press and gone from it for the release, as
    // Qt reports a real click. The modifiers go with both events.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

// Grids live in one window, as in the program, so a grid's figures hold no window buffer.
QWidget *Host()
{
    // Built on the first call, which must come after the QApplication exists, and kept until the
    // process ends.
    static QWidget *host = [] {
        auto *w = new QWidget;
        w->resize(1920, 1080);
        w->show();
        return w;
    }();
    return host;
}

std::unique_ptr<TDataGrid> MakeGrid(int rows, TDataGrid::TGetCellDataEvent cells)
{
    // The pointer owns the grid although Host() is its Qt parent: a deleted child takes itself off
    // its parent's list, so it is not deleted a second time.
    auto g = std::make_unique<TDataGrid>(Host());
    // Style, font and size are fixed so that the rows on a page do not depend on desktop settings.
    g->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    g->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    g->SetBorderStyle(bsNone);
    g->resize(1920, 1080);
    // Set before the grid is given its rows and shown, so the first paint can already ask for cell
    // text.
    g->OnGetCellData = std::move(cells);
    g->SetupGrid(Cols, rows, gmBrowse, true, false);
    for (int c = 1; c <= Cols; ++c)
        g->SetColCaption(c, citData, QStringLiteral("Column %1").arg(c));
    g->show();
    g->setFocus();
    QApplication::processEvents();
    g->AutoSize(astBoth, asrVisible, -1);
    return g;
}

// Best of three rounds of 1,000 page-downs with a full repaint each; ms per page.
double PageDowns(TDataGrid &g, QImage &image)
{
    // An untimed paint first, so one-time costs do not fall into the first round. Each later
    // render paints the whole viewport at once, where ordinary updates could be merged by the
    // event loop.
    g.viewport()->render(&image);
    double best = 1e9;
    QElapsedTimer t;
    for (int round = 0; round < 3; ++round) {
        PressKey(&g, Qt::Key_Home, Qt::ControlModifier);
        t.start();
        for (int k = 0; k < Pages; ++k) {
            // A small grid reaches its last row early in the round; the remaining key presses then
            // repaint the final page.
            PressKey(&g, Qt::Key_PageDown);
            g.viewport()->render(&image);
        }
        // Nanoseconds to ms per page: 4,000,000,000 ns for the 1,000 pages is 4 ms each. Keeping
        // the lowest round drops those disturbed by other work on the machine.
        best = std::min(best, double(t.nsecsElapsed()) / 1e6 / Pages);
    }
    return best;
}

double ShiftSelectAll(TDataGrid &g)
{
    PressKey(&g, Qt::Key_Home, Qt::ControlModifier);
    QElapsedTimer t;
    t.start();
    // Column 0 holds the row numbers and data rows count from 1, so this click sets the first row
    // as the start of the selection.
    Click(g.viewport(), g.CellRect(0, 1).center());
    // The last row must be scrolled into view before CellRect can give a point inside the viewport
    // to click on. The scrolling is part of the measured time.
    g.SetTopRow(g.RowCount() - 1);
    Click(g.viewport(), g.CellRect(0, g.RowCount() - 1).center(), Qt::ShiftModifier);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Checked after the time is taken. A wrong selection is reported on stderr, but the time is
    // still returned.
    if (g.GetSelectionType() != stRows || !g.IsCellSelected(1, g.RowCount() - 1) ||
        !g.IsCellSelected(1, 1))
        std::fprintf(stderr, "selection of all rows failed\n");
    return ms;
}

double CopyRows(TDataGrid &g, int rows, qsizetype *chars)
{
    g.ClearSelections(true, true, true);
    // The two moves mark the block from the first cell to the last column of the given row. This
    // is done before the clock starts, so only building the text is timed.
    g.MoveCurrentCell(1, 1, true, false);
    g.MoveCurrentCell(Cols, rows, false, false);
    QElapsedTimer t;
    t.start();
    const QString text = g.CopyToString(coData);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *chars = text.size();
    return ms;
}

// Wall time of a whole psql process, from the fork through connecting and querying to its exit; -1
// when it did not end with status 0. The -X option keeps a user's psqlrc out of the figure, and
// -At prints bare rows without headings or alignment.
double PsqlMs(const QString &text, int rows)
{
    const std::string sql = QString::fromLatin1(PgSql).arg(rows).toStdString();
    std::vector<std::string> args = {"psql",
                                     "-X",
                                     "-At",
                                     "-h",
                                     BenchKeyword(text, "host").toStdString(),
                                     "-p",
                                     BenchKeyword(text, "port").toStdString(),
                                     "-U",
                                     BenchKeyword(text, "user").toStdString(),
                                     "-d",
                                     BenchKeyword(text, "dbname").toStdString(),
                                     "-c",
                                     sql};
    // These pointers lead into the strings of args, which must stay unchanged until the child has
    // called execvp. The list has to end with a null pointer.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string password = BenchKeyword(text, "password").toStdString();
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (FILE *null = std::fopen("/dev/null", "w"))
            dup2(fileno(null), STDOUT_FILENO);
        // Set only in the child: psql reads the password from there, so it does not show in the
        // command line or change our own environment.
        setenv("PGPASSWORD", password.c_str(), 1);
        execvp(argv[0], argv.data());
        // Reached only when psql could not be started. _exit leaves without flushing the stdio
        // buffers copied from the parent, which would print their text twice.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? double(t.nsecsElapsed()) / 1e6 : -1;
}

TDataGrid::TGetCellDataEvent FakeCells()
{
    // Computes each text from its position, so 100,000,000 rows need no storage and the memory
    // measured is the grid's. Column 3 of row 4 gives 4 * 1.25 + 3, shown as 8.00.
    return [](TDataGrid *, int c, int r, bool, TCellValue &v) {
        v = QString::number(double(r) * 1.25 + c, 'f', 2);
    };
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which reads it when it is built. It replaces any platform
    // the caller chose.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering sends each line out as it is finished, even when stdout is a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);

    {
        // Warm-up: fonts, style and the first widget's one-time allocations are not the grid's.
        auto warm = MakeGrid(1000, FakeCells());
        PageDowns(*warm, image);
    }
    std::printf("%-26s %14s %12s\n", "grid (10 columns)", "page+paint ms", "grid KB");
    double smallest = 0, largest = 0;
    // The 100-row grid has to come first: its time becomes the anchor for the two larger ones.
    for (int rows : {100, 1000000, 100000000}) {
        const long before = RssKb();
        auto g = MakeGrid(rows, FakeCells());
        const double ms = PageDowns(*g, image);
        // Read while the grid is still alive, so whatever it keeps from paging and painting is
        // included.
        const long grown = RssKb() - before;
        std::printf("fake %-21d %14.3f %12ld\n", rows, ms, grown);
        const std::string what = "fake " + std::to_string(rows) + " rows, page down + paint";
        if (rows == 100)
            BenchResult(what.c_str(), ms, "ms", "<5");
        else
            BenchResult(what.c_str(), ms, smallest, "ms", "x<=1.2 <5");
        BenchResult(("fake " + std::to_string(rows) + " rows, memory the grid adds").c_str(),
                    double(grown), "KB", "<1024");
        if (rows == 100)
            smallest = ms;
        // Overwritten in each turn, so the time of the last and biggest grid remains.
        largest = ms;
    }
    std::printf("largest / smallest: %.2f (target <= 1.2); target < 5 ms per page\n",
                largest / smallest);

    {
        auto g = MakeGrid(1000000, FakeCells());
        const double selectMs = ShiftSelectAll(*g);
        std::printf("Shift-click select 1,000,000 rows (fake): %.3f ms (target < 50)\n", selectMs);
        BenchResult("fake 1000000 rows, Shift-click select all", selectMs, "ms", "<50");
        qsizetype chars = 0;
        const double ms = CopyRows(*g, 100000, &chars);
        std::printf("CopyToString 100,000 x 10 (fake): %.1f ms, %lld characters\n", ms,
                    static_cast<long long>(chars));
        BenchResult("fake CopyToString 100000 x 10", ms, "ms", "none");
    }

    const char *env = std::getenv("TAVRIMOOR_TEST_PG");
    // An empty variable counts as unset. The result is still 0, because the series over fake cells
    // is complete by then.
    if (!env || !*env) {
        std::printf("TAVRIMOOR_TEST_PG not set: real-data series skipped\n");
        return 0;
    }
    const QString text = QString::fromLocal8Bit(env);
    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QStringLiteral("postgresql"), text));
    conn.Connect();
    TDbQuery q(&conn);
    q.SetSQL(QString::fromLatin1(PgSql).arg(1000000));
    q.SetFetchRow(1000);
    QElapsedTimer t;
    t.start();
    q.Open();
    // Goes on to the final row, so the store holds the full result before its row count is used
    // below.
    q.Last();
    const TDbRowStore &store = q.Store();
    std::printf("fetched %d rows in %.0f ms, store %lld KB\n", store.RowCount(),
                double(t.nsecsElapsed()) / 1e6, static_cast<long long>(store.MemoryUsed() / 1024));
    // Text by storage class, as a grid manager formats a field for display.
    auto cells = [&store](TDataGrid *, int c, int r, bool, TCellValue &v) {
        // The grid counts rows and columns from 1, the store from 0. The callback refers to the
        // store inside q, so q must outlive the grid; g is declared later and is therefore
        // destroyed first.
        const int row = r - 1, col = c - 1;
        if (store.IsNull(row, col)) {
            v = QVariant();
            return;
        }
        switch (store.ColumnStorage(col)) {
        case TDbStorage::Text:
            v = store.GetText(row, col);
            break;
        case TDbStorage::Int32:
            v = QString::number(store.GetInt32(row, col));
            break;
        case TDbStorage::Int64:
            v = QString::number(store.GetInt64(row, col));
            break;
        case TDbStorage::Double:
            v = QString::number(store.GetDouble(row, col), 'g', 15);
            break;
        case TDbStorage::Bool:
            v = store.GetBool(row, col) ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case TDbStorage::DateTime: {
            const int64_t us = store.GetDateTime(row, col);
            // Rounds down, also before the epoch, where plain division would round towards zero.
            // For -1 us this gives second -1, and the next line gives day -1.
            const int64_t secs = us >= 0 ? us / 1000000 : (us - 999999) / 1000000;
            const int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
            // Rounding down keeps this between 0 and 86399: second -1 on day -1 becomes 86399,
            // printed as 23:59:59.
            const int daySecs = int(secs - days * 86400);
            const QDate d = TDbRowStore::DateFromDays(int32_t(days));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                          d.day(), daySecs / 3600, daySecs / 60 % 60, daySecs % 60);
            v = QString::fromLatin1(buf);
            break;
        }
        default:
            // Columns of the remaining storage kinds take the general way through a QVariant.
            v = store.GetVariant(row, col).toString();
            break;
        }
    };
    // Taken after the fetch, so the store's own memory is not charged to the grid.
    const long before = RssKb();
    auto g = MakeGrid(store.RowCount(), cells);
    const double ms = PageDowns(*g, image);
    const long added = RssKb() - before;
    std::printf("real 1,000,000 rows: %.3f ms per page+paint, grid adds %ld KB "
                "(target < 1024)\n",
                ms, added);
    BenchResult("real 1000000 rows, page down + paint", ms, "ms", "<5");
    BenchResult("real 1000000 rows, memory the grid adds", double(added), "KB", "<1024");
    const double selectMs = ShiftSelectAll(*g);
    std::printf("Shift-click select 1,000,000 rows (real): %.3f ms (target < 50)\n", selectMs);
    BenchResult("real 1000000 rows, Shift-click select all", selectMs, "ms", "<50");
    qsizetype chars = 0;
    const double copyMs = CopyRows(*g, 100000, &chars);
    // Asks for as many rows as the copy took. The copy works from rows already in memory, while
    // the psql time includes connecting and running the query.
    const double psql = PsqlMs(text, 100000);
    std::printf("CopyToString 100,000 x 10 (real): %.1f ms, %lld characters; psql -At of the "
                "same rows to /dev/null: %.1f ms (target: copy <= psql)\n",
                copyMs, static_cast<long long>(chars), psql);
    BenchResult("real CopyToString 100000 x 10 vs psql -At", copyMs, psql, "ms", "x<=1.0");
    return 0;
}
