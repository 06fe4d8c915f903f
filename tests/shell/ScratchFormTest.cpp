// The scratch window offscreen: a copy of a tab's result grid with its captions, widths,
// transposition and null text, the cell detail, the copy commands and a copy cut short by
// the time limit.
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/TextViewForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"
#include "shell/actions/MainActionList.h"
#include "shell/scratch/ScratchForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Opens the scratch window from a real main form and compares its frozen copy with the result grid
// of the form's first tab. Fill gives that grid computed cells, Open triggers the menu command
// that shows the window and, unless Ctrl is held, makes the copy, and the tests then read the
// window's own grid, data set and status text. The held keys come from the modifiers member
// instead of the keyboard, so a test sets it before the step that reads it.
class ScratchFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        // The stored settings go before the options are set up, so values left by another test do
        // not reach the form.
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
        form = std::make_unique<TMainForm>(cm);
        // The member is read at each call, so a test can change the held keys while the form is
        // open.
        form->KeyState = [this] { return modifiers; };
        form->CreateTab(QString());
        source = form->TabAt(0)->GridManager.DataGrid;
    }
    void TearDown() override
    {
        // The form goes first, while the command line manager is still installed and the
        // connection manager it was built with still exists.
        form.reset();
        SetCLManager(nullptr);
    }
    // A source result of cols x rows whose cell (c, r) reads "c:r"; column 2 is null in row 2.
    void Fill(int cols, int rows, int delayUs = 0)
    {
        // The delay is captured by value because the grid keeps calling this function after Fill
        // has returned.
        source->OnGetCellData = [delayUs](TDataGrid *, int c, int r, bool, TCellValue &v) {
            if (delayUs)
                QThread::usleep(delayUs);
            // Cell (1, 3) reads "1:3", while cell (2, 2) has no value at all, which is not the
            // same as empty text.
            v = (c == 2 && r == 2) ? QVariant() : QVariant(QStringLiteral("%1:%2").arg(c).arg(r));
        };
        source->SetupGrid(cols, rows, gmBrowse, true, false);
        for (int c = 1; c <= cols; ++c)
            source->SetColCaption(c, citData, QStringLiteral("C%1").arg(c));
        source->SetColAlignments(1, citData, taRightJustify);
    }
    TScratchForm *Open()
    {
        form->ActionList->Action("ViewScratchDataAction")->trigger();
        return form->ScratchForm();
    }
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    TDataGrid *source = nullptr;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST_F(ScratchFormTest, WideResultKeepsCaptionsAlignmentsAndFirstThousandWidths)
{
    Fill(1200, 3);
    // All 1200 columns get width 41, but only the first 1000 widths are copied: column 1000 has 41
    // in the copy and column 1001 does not.
    for (int c = 1; c <= 1200; ++c)
        source->SetColWidths(c, 41);
    TScratchForm *s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    TDataGrid *g = s->DataGrid;
    ASSERT_EQ(g->DataColCount(), 1200);
    EXPECT_EQ(g->GetColCaption(1200, citData), "C1200");
    EXPECT_EQ(g->GetColAlignments(1, citData), taRightJustify);
    EXPECT_EQ(g->ColWidths(1000), 41);
    EXPECT_NE(g->ColWidths(1001), 41);
    EXPECT_EQ(g->GetCellText(1200, 3, true), "1200:3");
    EXPECT_EQ(s->StatusLabel->text(), "3 rows copied.");
    // The copy is frozen: a new source result does not reach it.
    Fill(2, 1);
    EXPECT_EQ(g->GetCellText(1200, 3, true), "1200:3");
    // The command hides a shown window.
    form->ViewScratchResultsButtonClick();
    EXPECT_FALSE(s->isVisible());
}

TEST_F(ScratchFormTest, TransposedNullTextAndCellDetail)
{
    Fill(3, 4);
    source->SetNullText("(null)");
    source->SetTransposed(true);
    TScratchForm *s = Open();
    TDataGrid *g = s->DataGrid;
    EXPECT_TRUE(g->Transposed());
    EXPECT_EQ(g->NullText(), "(null)");
    // The data set counts columns from 0 and records from 1, whatever the layout of the grid: (1,
    // 2) is the null grid cell (2, 2), and (0, 4) is grid cell (1, 4).
    EXPECT_EQ(s->Copy()->GetGridData(1, 2), std::nullopt);
    EXPECT_EQ(s->Copy()->GetGridData(0, 4), TOptString("1:4"));

    g->SetTransposed(false); // plain layout for the detail below
    s->resize(600, 400);
    TTextViewForm *viewer = TCellViewerWindows::TextViewer(form.get(), true);
    // A marker no cell holds, so a double-click that writes nothing can be told from one that
    // writes empty data.
    viewer->Data = "untouched";
    // A caption or row-number cell shows nothing.
    s->DataGridDblClick(g->CellRect(1, 0).center());
    s->DataGridDblClick(g->CellRect(0, 1).center());
    EXPECT_EQ(viewer->Data, QByteArray("untouched"));
    // A null cell's detail is empty, not the null text.
    s->DataGridDblClick(g->CellRect(2, 2).center());
    EXPECT_TRUE(viewer->Data.isEmpty());
    s->DataGridDblClick(g->CellRect(1, 3).center());
    // The viewer gets UTF-16 with the low byte first, so three characters make 6 bytes. The length
    // is given because the text holds zero bytes, and the literal is split because "\03" would be
    // read as one octal escape.
    EXPECT_EQ(viewer->Data, QByteArray("1\0:\0"
                                       "3\0",
                                       6));
}

TEST_F(ScratchFormTest, CopyAllWithTitlesSelectsEverything)
{
    Fill(2, 2);
    TScratchForm *s = Open();
    // The argument picks the kind of copy: 3 selects the whole grid and puts the captions first, 1
    // leaves them out.
    s->CopyClick(3);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("C1\tC2")) << text.toStdString();
    EXPECT_TRUE(text.contains("1:2"));
    EXPECT_TRUE(s->DataGrid->IsCellSelected(2, 2));
    // The first copy left everything selected. As the clipboard still holds C1 here, its absence
    // after the next copy also shows that the text was replaced.
    s->DataGrid->ClearSelections(true, true, true);
    s->CopyClick(1);
    EXPECT_FALSE(QApplication::clipboard()->text().contains("C1"));
}

TEST_F(ScratchFormTest, TimeLimitCutsTheCopyAndShiftCopiesAll)
{
    // 800 cells at 3 ms need about 2.4 seconds, so a limit of 50 ms ends the copy after a handful
    // of rows.
    Fill(2, 400, 3000); // 3 ms a cell
    source->SetRow(400);
    TScratchForm *s = Open();
    // Open has already made a copy under the form's own limit; the shorter one acts on the copy
    // made by the next call.
    s->TimeoutMs = 50;
    s->SetScratchDataSet();
    const int copied = s->Copy()->RecordCount();
    EXPECT_LT(copied, 400);
    EXPECT_GE(copied, 1);
    EXPECT_TRUE(s->StatusLabel->text().contains("hold Shift to copy all"))
        << s->StatusLabel->text().toStdString();
    EXPECT_LE(s->DataGrid->Row(), copied); // the current row is clipped to the copy

    // The limit is still 50 ms, so the full 400 rows come from Shift alone.
    modifiers = Qt::ShiftModifier;
    s->SetScratchDataSet();
    EXPECT_EQ(s->Copy()->RecordCount(), 400);
    EXPECT_EQ(s->StatusLabel->text(), "400 rows copied.");
}

TEST_F(ScratchFormTest, CtrlShowsWithoutRefreshing)
{
    Fill(2, 2);
    // Set before Open, as the command looks at the keys when it runs; no copy has been made
    // before, so the data set stays null.
    modifiers = Qt::ControlModifier;
    TScratchForm *s = Open();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->Copy(), nullptr);
}

} // namespace
