/*
 * Drives the run dialogs without a user. A scripted provider receives each modal dialog, and a
 * queued lambda types into cells, clicks buttons and returns the result code; both the provider
 * scope and the answer must be in place before the dialog is asked for. Variables go from the
 * script text into a TVarManager, from there to the grid rows, and back into the manager only when
 * the dialog is accepted. The grid model, the copy text, the column alignment and the help balloon
 * are checked directly, without the provider.
 */
#include "querytab/rundialogs/HelpPopupForm.h"
#include "querytab/rundialogs/KStringGrid.h"
#include "querytab/rundialogs/RunDialogs.h"
#include "querytab/rundialogs/SqlErrorDlg.h"
#include "querytab/rundialogs/VarListForm.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves a picture of the dialog when TAVRIMOOR_SCREENSHOT_DIR names a folder.
void Screenshot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    // The result of save is not looked at, so a picture that cannot be written does not fail the
    // test.
    w.grab().save(dir + "/" + name + ".png");
}

// Finds the grid by its object name and dereferences it unchecked, so the dialog must have a child
// called VarGrid.
TKStringGrid &Grid(QDialog &d)
{
    return *d.findChild<TKStringGrid *>("VarGrid");
}

// Reads a text box by object name: in the substitution dialog Memo1 holds the statement as written
// and Memo2 the statement with the values put in.
QString Memo(QDialog &d, const char *name)
{
    return d.findChild<QPlainTextEdit *>(name)->toPlainText();
}

TEST(RunDialogTest, SubstitutionAsksOncePerNameAndPreviews)
{
    TVarManager m;
    m.MakeVarsFromScript("select &x, &x, &x, &&y from t");
    // One entry for each place in the text, four here; the dialog folds them into one row per
    // name.
    ASSERT_EQ(m.VarList.size(), 4u);
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        TKStringGrid &g = Grid(d);
        // Two names and the heading row make three. Cell and SetCell take the column first and
        // count the heading as row 0.
        EXPECT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.Cell(0, 0), "Variable Name  ");
        EXPECT_EQ(g.Cell(1, 0), "Value to use");
        EXPECT_EQ(g.Cell(0, 1), "&x: ");
        EXPECT_EQ(g.Cell(0, 2), "&&y: ");
        EXPECT_EQ(Memo(d, "Memo1"), "select &x, &x, &x, &&y from t");
        g.SetCell(1, 1, "5");
        // One answer fills all three places of &x, and &&y, still unanswered, becomes empty text,
        // which leaves two blanks before "from".
        EXPECT_EQ(Memo(d, "Memo2"), "select 5, 5, 5,  from t");
        g.SetCell(1, 2, "7");
        EXPECT_EQ(Memo(d, "Memo2"), "select 5, 5, 5, 7 from t");
        Screenshot(d, "substitution");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ShowSubstitutionDialog(m));
    EXPECT_EQ(m.AfterText, "select 5, 5, 5, 7 from t");
    // The double ampersand defines Y for later scripts, while the single one leaves X undefined
    // and only remembers its answer in the prompt list.
    EXPECT_EQ(m.GetCacheVar("Y")->FValue, "7");
    EXPECT_EQ(m.GetCacheVar("X"), nullptr);
    EXPECT_EQ(m.VarCachePromptList, (QStringList{"x=5", "y=7"}));

    // The answer is offered again next time; Y is defined now and not asked for.
    m.MakeVarsFromScript("select &X, &y from u");
    dialogs.AnswerModal([](QDialog &d) {
        // Heading plus X alone. The remembered "x=5" is found although the script now writes the
        // name in upper case.
        EXPECT_EQ(Grid(d).RowCount(), 2);
        EXPECT_EQ(Grid(d).Cell(1, 1), "5");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ShowSubstitutionDialog(m));
    EXPECT_EQ(m.AfterText, "select 5, 7 from u");
}

TEST(RunDialogTest, CancelChangesNothing)
{
    TVarManager m;
    // An earlier answer is planted, so that a prompt list left alone can be told from one
    // rewritten with "typed".
    m.VarCachePromptList << "x=old";
    m.MakeVarsFromScript("select &&x, &z from t");
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        Grid(d).SetCell(1, 1, "typed");
        Grid(d).SetCell(1, 2, "more");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowSubstitutionDialog(m));
    for (const auto &item : m.VarList)
        EXPECT_TRUE(item.second->FValue.isEmpty());
    EXPECT_TRUE(m.VarCacheList.empty());
    EXPECT_EQ(m.VarCachePromptList, QStringList{"x=old"});
    EXPECT_TRUE(m.AfterText.isEmpty());
}

TEST(RunDialogTest, EnterInLastCellIsOkAndEscapeIsCancel)
{
    TVarManager m;
    m.MakeVarsFromScript("select &a, &b from t");
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        TKStringGrid &g = Grid(d);
        // Here the row comes first and the heading is not counted, unlike in Cell: this is the
        // value cell of the first variable.
        g.setCurrentCell(0, 1);
        QTest::keyClick(&g, Qt::Key_Return); // not the last row: next row
        EXPECT_EQ(g.currentRow(), 1);
        // Zero is the starting result and also Rejected, so the first Return has not accepted the
        // dialog.
        EXPECT_EQ(d.result(), 0);
        QTest::keyClick(&g, Qt::Key_Return);
        // The dialog's own result is passed on, so the key press decides the outcome and not the
        // lambda.
        return d.result();
    });
    EXPECT_TRUE(ShowSubstitutionDialog(m));
    dialogs.AnswerModal([](QDialog &d) {
        QTest::keyClick(&Grid(d), Qt::Key_Escape);
        return d.result();
    });
    m.MakeVarsFromScript("select &a from t");
    EXPECT_FALSE(ShowSubstitutionDialog(m));
}

TEST(RunDialogTest, HiddenSampleHalvesTheWindow)
{
    GetOptionHandler()->SetupOptions();
    TVarManager m;
    m.MakeVarsFromScript("select &a from t");
    int fullHeight = 0;
    {
        // Measures the full height with the sample shown, before the option is switched on further
        // down; the form is gone by then.
        TVarListForm form(m);
        form.SetStatementSubstitutionMode();
        EXPECT_FALSE(form.SamplePanel->isHidden());
        EXPECT_TRUE(form.EditPanel->isHidden());
        fullHeight = form.height();
    }
    GetOptionHandler()->SetOption("HideBeforeAfterSQL", "1");
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([fullHeight](QDialog &d) {
        // The cast is unchecked: the substitution dialog has to be a TVarListForm.
        auto &form = static_cast<TVarListForm &>(d);
        EXPECT_TRUE(form.SamplePanel->isHidden());
        EXPECT_EQ(form.height(), fullHeight / 2);
        return int(QDialog::Rejected);
    });
    ShowSubstitutionDialog(m);
}

TEST(RunDialogTest, DefineEditorRowsAndHiddenValues)
{
    TVarManager m;
    // b goes in before a, so the row order below shows that the editor sorts by name.
    m.AddCacheVar("b", "2");
    m.AddCacheVar("a", "1");
    // Passing true hides the value. The quotes are not stored, and the editor shows eight stars
    // for the six letters, so the mask does not tell the length.
    m.Define("define pw = \"s3cret\"", true);
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        auto &form = static_cast<TVarListForm &>(d);
        TKStringGrid &g = Grid(d);
        EXPECT_TRUE(form.SamplePanel->isHidden());
        EXPECT_FALSE(form.EditPanel->isHidden());
        EXPECT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.Cell(1, 0), "Name");
        EXPECT_EQ(g.Cell(1, 1), "a");
        EXPECT_EQ(g.Cell(1, 3), "pw");
        EXPECT_EQ(g.Cell(2, 3), "********");
        g.setCurrentCell(1, 1); // row of b
        form.DeleteVarButton->click();
        EXPECT_EQ(g.RowCount(), 3);
        // Column 0 holds the row number. With b gone, pw moves up from row 3 to row 2 and is
        // numbered again.
        EXPECT_EQ(g.Cell(0, 2), "2");
        form.NewVarButton->click();
        g.SetCell(2, 3, "no name"); // dropped on OK
        form.NewVarButton->click();
        g.SetCell(1, 4, "c");
        g.SetCell(2, 4, "3");
        Screenshot(d, "define-editor");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ShowDefineEditor(m));
    // a, pw and c: the deleted row and the one without a name are both missing.
    EXPECT_EQ(m.VarCacheList.size(), 3u);
    EXPECT_EQ(m.GetCacheVar("b"), nullptr);
    EXPECT_EQ(m.GetCacheVar("c")->FValue, "3");
    // The stars in the grid are not taken as a new value, so a hidden variable nobody edited
    // survives OK.
    EXPECT_EQ(m.GetCacheVar("pw")->FValue, "s3cret");
    EXPECT_TRUE(m.GetCacheVar("pw")->FHidden);
}

TEST(RunDialogTest, DeletingTheOnlyRowLeavesRowOne)
{
    TVarManager m;
    TVarListModel model(m);
    model.SetDefineEditorMode();
    // Without variables the editor still has one blank row under the heading.
    ASSERT_EQ(model.RowCount(), 2);
    model.SetCell(1, 1, "x");
    model.DeleteVar(1);
    // The only row is emptied instead of removed and keeps its number 1, so there is still a row
    // to type into.
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.Cell(0, 1), "1");
    EXPECT_EQ(model.Cell(1, 1), "");
}

TEST(RunDialogTest, SqlErrorDialogOnLastStatementOffersOnlyStop)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerModal([](QDialog &d) {
        auto &e = static_cast<TSQLErrorDlg &>(d);
        EXPECT_EQ(e.windowTitle(), "SQL Error");
        EXPECT_EQ(e.errorText->toPlainText(), "ORA-1: boom");
        EXPECT_FALSE(e.ContinueButton->isEnabled());
        EXPECT_FALSE(e.IgnoreAllErrors->isEnabled());
        EXPECT_TRUE(e.StopButton->isDefault());
        e.ContinueButton->click(); // disabled: nothing happens
        Screenshot(d, "sql-error-last");
        // Accepted alone does not mean Continue: the choice returned for this dialog still says
        // false.
        return int(QDialog::Accepted);
    });
    // The third argument tells whether Continue is offered, and false disables the IgnoreAllErrors
    // box as well; the fourth makes Stop the default button.
    TSqlErrorChoice last = ShowSqlErrorDialog("ORA-1: boom", "Monospace", false, false);
    EXPECT_FALSE(last.Continue);

    dialogs.AnswerModal([](QDialog &d) {
        auto &e = static_cast<TSQLErrorDlg &>(d);
        EXPECT_TRUE(e.ContinueButton->isEnabled());
        EXPECT_TRUE(e.ContinueButton->isDefault());
        EXPECT_EQ(e.errorText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        e.WrapCheckBox->setChecked(false);
        EXPECT_EQ(e.errorText->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Unwrapped lines can run past the edge, so the scroll bar has to be there.
        EXPECT_EQ(e.errorText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        e.IgnoreAllErrors->setChecked(true);
        Screenshot(d, "sql-error");
        e.ContinueButton->click();
        return d.result();
    });
    TSqlErrorChoice next = ShowSqlErrorDialog("ERROR: relation missing", "", true, false);
    EXPECT_TRUE(next.Continue);
    EXPECT_TRUE(next.IgnoreAll);

    dialogs.AnswerModal([](QDialog &d) {
        static_cast<TSQLErrorDlg &>(d).StopButton->click();
        return d.result();
    });
    EXPECT_FALSE(ShowSqlErrorDialog("x", "", true, false).Continue);

    // Enter presses the default button: Continue, or Stop when the script asked to end at an
    // error (Continue still offered).
    for (const bool stopByDefault : {false, true}) {
        SCOPED_TRACE(stopByDefault);
        dialogs.AnswerModal([stopByDefault](QDialog &d) {
            d.show();
            if (stopByDefault)
                Screenshot(d, "sql-error-exit-mode");
            // Return goes to the widget with the focus, as a real key press would, or to the
            // dialog if nothing has it.
            QWidget *focus = d.focusWidget();
            QTest::keyClick(focus ? focus : &d, Qt::Key_Return);
            return d.result();
        });
        const TSqlErrorChoice enter = ShowSqlErrorDialog("x", "", true, stopByDefault);
        EXPECT_EQ(enter.Continue, !stopByDefault);
    }
}

TEST(RunDialogTest, GridCopyTextAndLimit)
{
    // Each cell spells its own place: column letter, then row number, so column 1 of row 2 is
    // "b2".
    auto cells = [](int c, int r) { return QString("%1%2").arg(QChar('a' + c)).arg(r); };
    // The two corners are both included, giving columns 1 to 2 and rows 1 to 2. True puts the
    // heading row 0 in front although it lies outside the selection, and the last row gets a line
    // break too.
    EXPECT_EQ(*TKStringGrid::CopyText(cells, QRect(QPoint(1, 1), QPoint(2, 2)), true),
              "b0\tc0\r\nb1\tc1\r\nb2\tc2\r\n");
    const QString big(TKStringGrid::ClipboardLimit, 'x');
    auto huge = [&](int, int r) { return r == 0 ? QString() : big; };
    // A cell as long as the limit is refused as a whole: the caller gets no text instead of a
    // shortened one.
    EXPECT_EQ(TKStringGrid::CopyText(huge, QRect(QPoint(0, 1), QPoint(0, 1)), false), std::nullopt);

    TKStringGrid g;
    g.SetColCount(3);
    g.SetAlignString("rl");
    // Letters are kept in upper case, and the third column has none yet.
    EXPECT_EQ(g.AlignString(), "RL");
    g.SetColAlignment(2, 'C');
    EXPECT_EQ(g.AlignString(), "RLC");
    g.SetColAlignment(-1, 'x');
    // Column -1 reached the last column, and the unknown letter x fell back to L, so RLC became
    // RLL.
    EXPECT_EQ(g.AlignString(), "RLL");
    // A column the grid does not have reads as left aligned.
    EXPECT_EQ(g.GetColAlignment(7), 'L');
}

} // namespace

namespace {

TEST(RunDialogTest, HelpBalloonSizesToTextAndHidesOnClick)
{
    THelpPopupForm balloon;
    balloon.SetText("first line\nsecond, longer line");
    const QFontMetrics fm = balloon.HelpTextLabel->fontMetrics();
    // The huge rectangle keeps lines from wrapping, so any two lines measure the same height; 20
    // is the margin of both sides together.
    EXPECT_EQ(balloon.height(),
              fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs, "a\nb").height() +
                  20);
    // The longest line sets the width, not the first one.
    EXPECT_EQ(balloon.width(), fm.horizontalAdvance("second, longer line") + 20);
    balloon.show();
    Screenshot(balloon, "help-balloon");
    QTest::mouseClick(balloon.HelpTextLabel, Qt::LeftButton);
    EXPECT_FALSE(balloon.isVisible());
}

} // namespace
