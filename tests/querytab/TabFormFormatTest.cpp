// The tab's column format command offscreen: which dialog the selected columns get or why
// none, the formats the grid then shows, COLUMN formats for later results and clearing them.
#include "querytab/rundialogs/DateFormatForm.h"
#include "querytab/rundialogs/FormatNumberForm.h"
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/HostedTab.h"
#include "support/SharedEditorObjectsScope.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbDataSet.h"
#include "platform/registry/Registry.h"
#include "querytab/variables/ColSettingsObj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Columns: id (integer), amount (float), d (date), t (time), ts (date and time), name (text).
class TabFormFormatTest : public THostedTabTest
{
protected:
    void SetUp() override
    {
        // Stored settings are wiped before the tab exists, so values an earlier test left under
        // this key can't reach it while it is created and initialized.
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        HostTab();
        tab->TabInitialize();
        Fill(ds);
        tab->GridManager.SetDataSet(&ds, -1, false);
    }
    static void Fill(TDbDataSet &set)
    {
        // The order here fixes the column numbers used throughout the tests: the grid counts from
        // 1, so 2 is amount, 5 is ts and 6 is name.
        set.SetupColumns({{QStringLiteral("id"), ftInteger},
                          {QStringLiteral("amount"), ftFloat},
                          {QStringLiteral("d"), ftDate},
                          {QStringLiteral("t"), ftTime},
                          {QStringLiteral("ts"), ftDateTime},
                          {QStringLiteral("name"), ftString}});
        // The single record supplies the expected texts: 1234.5 shows whether a thousand separator
        // and padded decimals appear, and 14:05:09 shows whether seconds are dropped and a 12-hour
        // clock is applied.
        set.AppendRecord({7, 1234.5, QDate(2024, 2, 29), QTime(14, 5, 9),
                          QDateTime(QDate(2024, 2, 29), QTime(14, 5, 9)), QStringLiteral("x")});
    }
    TDataGrid &Grid() { return tab->ResultsGrid(); }
    void Select(std::initializer_list<int> cols)
    {
        bool first = true;
        for (int c : cols) {
            // The second argument is false for the first column only, so a new selection replaces
            // that of the previous case and the remaining columns are added to it.
            Grid().SelectCols(c, !first, true, false);
            first = false;
        }
    }
    QString Format(int col) { return Grid().GetColInfo(col, citDisplay)->DisplayFormatString; }
    QString Shown(int col) { return Grid().GetCellText(col, 1, false); }
    QString ColumnFormat(const QString &name)
    {
        const TColSettingsObj *s = tab->VarManager.GetColumnSettings(name);
        return s ? s->FFormat : QStringLiteral("<none>");
    }
    // Answers the next modal window: the number dialog with these choices.
    void AnswerNumber(int places, bool separator, bool keep)
    {
        // Must be called before FormatColumn, because the dialog is answered while that call is
        // still running. The reference cast throws if a different dialog opens, so a wrong dialog
        // can't pass unnoticed.
        dialogs.AnswerModal([=](QDialog &d) {
            auto &form = dynamic_cast<TFormatNumberForm &>(d);
            form.DecimalPlacesSpinEdit->setValue(places);
            form.ThousandSeparatorCheckBox->setChecked(separator);
            form.PersistentCheckbox->setChecked(keep);
            return int(QDialog::Accepted);
        });
    }

    TDbDataSet ds;
};

} // namespace

TEST_F(TabFormFormatTest, SelectionDecidesTheDialogOrTheRefusal)
{
    struct Case
    {
        std::initializer_list<int> cols;
        const char *message; // empty: a dialog opens
        const char *dialog;
    };
    // With a number and a date selected the refusal speaks of numbers, with a date and a text of
    // dates; a text column alone gets the general message.
    const Case cases[] = {
        {{6}, "Only dates and numbers can be formatted.", ""},
        {{2, 3}, "Not all selected columns are number data types.", ""},
        {{3, 6}, "Not all selected columns are date data types.", ""},
        {{1, 2}, "", "FormatNumberForm"},
        {{3, 5}, "", "DateFormatForm"},
    };
    for (const Case &c : cases) {
        Select(c.cols);
        // The provider's lists grow across the cases, so the counts taken before the call tell
        // whether this case added an entry.
        const int messages = dialogs.Messages().size();
        const int modals = dialogs.ModalDialogs().size();
        if (*c.message)
            dialogs.AnswerMessage(mrOk);
        tab->FormatColumn(false); // the dialog, if any, is cancelled
        // Without a new message the left side is an empty string, so a message that appears where
        // a dialog was expected fails too.
        EXPECT_EQ(dialogs.Messages().size() > messages ? dialogs.Messages().last().text : QString(),
                  c.message)
            << c.cols.size();
        EXPECT_EQ(dialogs.ModalDialogs().size() > modals ? dialogs.ModalDialogs().last()
                                                         : QString(),
                  c.dialog);
        for (int col : c.cols)
            EXPECT_EQ(Format(col), "") << "nothing changed";
    }
}

TEST_F(TabFormFormatTest, DateDialogKindFollowsTheFieldTypes)
{
    struct Case
    {
        std::initializer_list<int> cols;
        bool dateGroup, timeGroup;
    };
    const Case cases[] = {
        {{3}, true, false},
        {{4}, false, true},
        {{5}, true, true},
        {{3, 5}, true, true}, // a date and a timestamp together: both parts
    };
    for (const Case &c : cases) {
        Select(c.cols);
        // Each case expects at least one group, so a dialog that never opens leaves both flags
        // false and fails the case.
        bool date = false, time = false;
        dialogs.AnswerModal([&](QDialog &d) {
            auto &form = dynamic_cast<TDateFormatForm &>(d);
            // isVisibleTo asks whether the group would show along with its form, so the answer
            // doesn't depend on the form itself being on screen.
            date = form.DateGroupBox->isVisibleTo(&form);
            time = form.TimeGroupBox->isVisibleTo(&form);
            return int(QDialog::Rejected);
        });
        tab->FormatColumn(false);
        EXPECT_EQ(date, c.dateGroup) << *c.cols.begin() << " of " << c.cols.size();
        EXPECT_EQ(time, c.timeGroup) << *c.cols.begin() << " of " << c.cols.size();
    }
}

TEST_F(TabFormFormatTest, NumberFormatShowsAndIsKeptForLaterResultsOnlyWhenAsked)
{
    // The separators are shared beyond this test, so they are pinned to make "1,234.50"
    // independent of the machine's locale, and put back at the end. A failed EXPECT doesn't leave
    // the function, so the restore is still reached.
    TFormatSettings fs = TFormatSettings::Current();
    const TFormatSettings saved = fs;
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    TFormatSettings::SetCurrent(fs);
    // Read after the separators are pinned and before any format is set, so it can be compared
    // with the text after clearing.
    const QString plain = Shown(2); // the grid's own text for an unformatted number

    Select({1, 2});
    AnswerNumber(2, true, false);
    tab->FormatColumn(false);
    EXPECT_EQ(Format(1), "#,##0.00");
    EXPECT_EQ(Format(2), "#,##0.00");
    EXPECT_EQ(Shown(2), "1,234.50");
    EXPECT_EQ(ColumnFormat("amount"), "<none>") << "not kept unless asked";

    Select({2});
    // One decimal place without a separator becomes "0.0", so 1234.5 shows as "1234.5", and keep
    // stores that format under the name amount.
    AnswerNumber(1, false, true);
    tab->FormatColumn(false);
    EXPECT_EQ(Shown(2), "1234.5");
    EXPECT_EQ(ColumnFormat("amount"), "0.0");

    // A later result with a column of that name starts with the format.
    TDbDataSet later;
    Fill(later);
    tab->GridManager.SetDataSet(&later, -1, false);
    EXPECT_EQ(Format(2), "0.0");
    EXPECT_EQ(Format(1), "") << "only the kept one";

    Select({2, 1});
    tab->FormatColumn(true);
    EXPECT_EQ(Format(2), "");
    EXPECT_EQ(Shown(2), plain);
    EXPECT_EQ(ColumnFormat("amount"), "");
    // The grid goes back to the fixture's data set before the local one is destroyed at the end of
    // the test.
    tab->GridManager.SetDataSet(&ds, -1, false);
    TFormatSettings::SetCurrent(saved);
}

TEST_F(TabFormFormatTest, DateFormatsGoToEachColumnByItsType)
{
    // One dialog serves all three columns: the date column takes the date part, the time column
    // the time part, and the timestamp both, joined by a space.
    Select({3, 4, 5});
    dialogs.AnswerModal([](QDialog &d) {
        auto &form = dynamic_cast<TDateFormatForm &>(d);
        form.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
        form.SetTimeFormat(QStringLiteral("hh:nn"));
        form.SetUseInFuture(true);
        return int(QDialog::Accepted);
    });
    tab->FormatColumn(false);
    EXPECT_EQ(Format(3), "yyyy-mm-dd");
    EXPECT_EQ(Format(4), "hh:nn");
    EXPECT_EQ(Format(5), "yyyy-mm-dd hh:nn");
    EXPECT_EQ(Shown(3), "2024-02-29");
    EXPECT_EQ(Shown(5), "2024-02-29 14:05");
    EXPECT_EQ(ColumnFormat("ts"), "yyyy-mm-dd hh:nn");

    // "None" for the date part leaves the timestamp column its time alone.
    Select({5});
    // SetUseInFuture isn't called this time, so the grid's format changes while the one kept for
    // ts by the first dialog stays.
    dialogs.AnswerModal([](QDialog &d) {
        auto &form = dynamic_cast<TDateFormatForm &>(d);
        form.SetDateFormat(QStringLiteral("None"));
        form.SetTimeFormat(QStringLiteral("h:nn am/pm"));
        return int(QDialog::Accepted);
    });
    tab->FormatColumn(false);
    EXPECT_EQ(Shown(5), "2:05 pm");
    EXPECT_EQ(ColumnFormat("ts"), "yyyy-mm-dd hh:nn") << "the box for later columns was off";
}

TEST_F(TabFormFormatTest, CachedGridAndEmptyGridChangeNothing)
{
    // Cached mode is refused with a message before any dialog opens, even though no column has
    // been selected.
    tab->PutDataGridInCachedMode();
    ASSERT_TRUE(Grid().UsingDataCache());
    dialogs.AnswerMessage(mrOk);
    tab->FormatColumn(false);
    EXPECT_EQ(dialogs.MessageTexts().value(0), "Can't format cached data.");
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());

    tab->ClearSpreadsheet();
    tab->FormatColumn(false);
    tab->FormatColumn(true);
    // Still the one message from cached mode: on an empty grid both formatting and clearing return
    // silently.
    EXPECT_EQ(dialogs.MessageTexts().size(), 1);
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
}
