// A 1,000,000-row, 5-column PostgreSQL result shown in a query tab's grid, copied by the
// scratch window's refresh with Shift held (no time limit). Prints the copy's time and the
// resident memory it added; run.sh times psql fetching the same rows beside it.
//
//   bench_scratch <rows>     (TAVRIMOOR_TEST_PG names the server)
#include "support/FakeTabInfo.h"

#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"
#include "shell/scratch/ScratchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

// Splits the text at spaces and returns what follows "key=" in the first part that starts with it,
// case included: for "host=db port=5432" and "port" it gives "5432". A key that is absent gives an
// empty string, which main's toInt() turns into port 0. A value must not contain a space, since
// quotes have no meaning here.
QString Keyword(const QString &text, const char *key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return part.mid(int(std::strlen(key)) + 1);
    return QString();
}

// Pass the field with its colon. From "VmRSS:   1234 kB" it drops the name and the character after
// it, trims the padding and converts the first word, giving 1234. Returns -1 if the file can't be
// opened or has no such field.
long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size, so a later
// reading covers only what came after this call.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

class TTabInfo : public FakeTabInfo
{
public:
    // Null until main sets it: the tab takes this object in its constructor, so its grid exists
    // only afterwards.
    TGridMgr *Grid = nullptr;
    TGridMgr *GetCurrentGridManager() override { return Grid; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // At least one row, so that a missing copy, counted as 0 below, can't pass the final check.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const QString text = qEnvironmentVariable("TAVRIMOOR_TEST_PG");
    if (text.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 1;
    }
    GetOptionHandler()->SetupOptions();
    CreateSharedEditorObjects();

    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("postgresql");
    p.HostName = Keyword(text, "host");
    p.Port = Keyword(text, "port").toInt();
    p.Database = Keyword(text, "dbname");
    p.User = Keyword(text, "user");
    p.Password = Keyword(text, "password");
    conn.SetProperties(p);
    conn.Connect();
    TDbQuery query(&conn);
    query.SetSQL(QStringLiteral("select g as id, 'row number ' || g as txt, g * 1.5 as val, "
                                "date '2026-01-01' + (g % 365) as day, g % 7 = 0 as flag "
                                "from generate_series(1, %1) g")
                     .arg(rows));
    QElapsedTimer fetch;
    fetch.start();
    query.Open();
    const qint64 fetchMs = fetch.elapsed();

    TTabInfo info;
    TTabForm tab(info, nullptr);
    tab.resize(900, 600);
    tab.show();
    tab.TabInitialize();
    // The query is declared before the tab, so it is destroyed after the grid that shows it.
    tab.GridManager.SetDataSet(&query, -1, true);
    QApplication::processEvents();
    info.Grid = &tab.GridManager;

    TScratchForm scratch(info);
    // Reports Shift as held without a real keyboard.
    scratch.KeyState = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    scratch.show();
    // Taken once both windows are shown, so their memory up to here is left out. The peak is reset
    // next, before the copy starts.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    QElapsedTimer t;
    t.start();
    scratch.SetScratchDataSet();
    const qint64 copyMs = t.elapsed();
    // The peak also catches memory the copy freed before it ended: 400000 kB before and a peak of
    // 650000 give copy_added_kb=250000.
    const long peak = StatusKb("VmHWM:");
    const int copied = scratch.Copy() ? scratch.Copy()->RecordCount() : 0;
    if (copied != rows) {
        std::fprintf(stderr, "copied %d rows of %d\n", copied, rows);
        return 1;
    }
    std::printf("rows=%d fetch_ms=%lld copy_ms=%lld copy_added_kb=%ld\n", rows,
                static_cast<long long>(fetchMs), static_cast<long long>(copyMs), peak - before);
    return 0;
}
