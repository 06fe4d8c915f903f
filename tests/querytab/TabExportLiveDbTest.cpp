// A query tab's export writes on another thread: the main thread keeps serving its events
// meanwhile, the tab is busy (Stop ends the export and keeps the old file; a clearing of the
// grid, a sort and record edits wait or are refused), and every file equals the one the grid's
// own path on the main thread writes. Against each test server and SQLite through ODBC.
#include "support/TabServerTest.h"

#include "output/export/ExportOptions.h"
#include "querytab/tabform/TabExportRunner.h"
#include "resultgrid/grid/DataGrid.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

constexpr int kRows = 200000;

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Calls Tick on every turn of a 1 ms timer while it lives.
class TTicker
{
public:
    explicit TTicker(std::function<void()> Tick)
    {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(Tick));
        FTimer.start(1);
    }

private:
    QTimer FTimer;
};

class TabExportLiveDb : public TTabServerTest
{
protected:
    TabExportLiveDb() : TTabServerTest("tvm_exl") {}

    void SetUp() override
    {
        TTabServerTest::SetUp();
        if (Stopped())
            return;
        Run(DbTest::ScriptCounter(B().kind, kRows) + QStringLiteral(";\r\n"));
        ASSERT_EQ(tab->GridManager.GetRowCount(), kRows) << Log().toStdString();
    }

    TExportOptions Options(TExportFormat Format, const QString &File) const
    {
        TExportOptions o;
        o.LoadExportOptionsFromRegistry();
        o.CurrentExportFormat = Format;
        o.Filename = File;
        o.RequestedEncoding = TEncoding::UTF8WithoutBOM();
        o.InsertTableName = QStringLiteral("t");
        return o;
    }
};

TEST_P(TabExportLiveDb, TheWindowStaysLiveAndEveryFileEqualsTheGridsOwn)
{
    if (Stopped())
        return;
    for (const TExportFormat format : {efCSV, efDelimited, efHTML, efXML, efInsertStmts}) {
        SCOPED_TRACE(ExportNames::LongName(format).toStdString());
        const QString ours = dir.filePath("live.out"), grids = dir.filePath("grid.out");
        int ticksWhileExporting = 0;
        bool busyWhileExporting = true;
        {
            TTicker ticker([&] {
                if (!tab->isExporting())
                    return;
                ++ticksWhileExporting;
                busyWhileExporting = busyWhileExporting && tab->isBusy();
            });
            tab->ExportAdvanced(Options(format, ours));
        }
        // The timer ran while the rows were written: the main thread was never held.
        EXPECT_GT(ticksWhileExporting, 0);
        EXPECT_TRUE(busyWhileExporting);
        EXPECT_FALSE(tab->isBusy());
        EXPECT_FALSE(tab->isExporting());

        tab->ExportRunner->Run(Options(format, grids)); // through the grid, on this thread
        const QByteArray written = ReadFile(ours);
        EXPECT_GT(written.size(), kRows);
        EXPECT_TRUE(written == ReadFile(grids));
    }
}

TEST_P(TabExportLiveDb, StopEndsTheExportKeepsTheOldFileAndTheTabWorksOn)
{
    if (Stopped())
        return;
    const auto stopOnFirstTick = [&] {
        if (tab->isExporting())
            tab->SQLBreak(); // what the Stop command does
    };
    const QString file = dir.filePath("stopped.csv");
    for (const auto &[format, name] :
         {std::pair{efCSV, "stopped.csv"}, std::pair{efDirectExcel, "stopped.xlsx"}}) {
        SCOPED_TRACE(name);
        const QString target = dir.filePath(QString::fromLatin1(name));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        {
            TTicker ticker(stopOnFirstTick);
            tab->ExportAdvanced(Options(format, target));
        }
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_TRUE(Log().contains("Export stopped; nothing was saved.")) << Log().toStdString();
        EXPECT_FALSE(tab->isBusy());
    }
    // The next export is not stopped by the last one's Stop.
    tab->ExportAdvanced(Options(efCSV, file));
    EXPECT_TRUE(ReadFile(file).startsWith("x\r\n1\r\n") || ReadFile(file).startsWith("X\r\n1\r\n"))
        << ReadFile(file).left(20).toStdString();

    // EXPORT in a script: Stop ends the export and the script.
    const QString scripted = dir.filePath("scripted.csv");
    {
        TTicker ticker(stopOnFirstTick);
        Run(DbTest::ScriptCounter(B().kind, kRows) +
            QStringLiteral(";\r\nEXPORT CSV '%1';\r\nselect_never_reached;\r\n").arg(scripted));
    }
    EXPECT_FALSE(QFile::exists(scripted));
    EXPECT_TRUE(Log().contains("Export stopped; nothing was saved.")) << Log().toStdString();
    EXPECT_FALSE(Log().contains("select_never_reached")) << Log().toStdString();
}

TEST_P(TabExportLiveDb, WhatWouldChangeTheRowsWaitsOrIsRefusedWhileTheyAreWritten)
{
    if (Stopped())
        return;
    TDbDataSet *rows = tab->GridManager.GetDataSet();
    ASSERT_NE(rows, nullptr);
    bool tried = false, sortAllowed = true, editAllowed = true, stillShown = false;
    QString sortedBy = QStringLiteral("?");
    {
        TTicker ticker([&] {
            if (!tab->isExporting() || tried)
                return;
            tried = true;
            bool clear = false;
            tab->GridManager.SortButtonClicked(Qt::NoModifier, 1, sdDesc, clear, sortAllowed);
            // Read now: the rows are freed once the deferred clearing has run.
            sortedBy = rows->IndexFieldNames();
            tab->GridManager.StartRecordEdit(etUpdate, TEditContext::ecUser, 1, editAllowed);
            // A lost connection clears every tab's grid: this one's waits for the export.
            tab->ClearSpreadsheet();
            stillShown = tab->GridManager.GetDataSet() == rows;
        });
        tab->ExportAdvanced(Options(efCSV, dir.filePath("held.csv")));
    }
    ASSERT_TRUE(tried);
    EXPECT_FALSE(sortAllowed);
    EXPECT_FALSE(editAllowed);
    EXPECT_TRUE(sortedBy.isEmpty());
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(tab->GridManager.HasData()); // cleared once the export ended
    EXPECT_TRUE(ReadFile(dir.filePath("held.csv")).endsWith(QByteArray::number(kRows) + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Servers, TabExportLiveDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
