// The find dialog and the multi-line replace window offscreen: the button sequence, the two
// layouts, the stored choices. With TAVRIMOOR_SHOTS_DIR set, the windows are saved as pictures.
#include "editoraids/findreplace/FindDialog.h"
#include "editoraids/findreplace/FindChoiceRoutines.h"
#include "editoraids/findreplace/MultiRepForm.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Does nothing unless the directory is set, so ordinary runs write no files. Pending events are
// processed before the grab so that layout and painting have caught up.
void shot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QLatin1String(name)));
}

} // namespace

TEST(FindDialog, ButtonsGatherChoicesReportSearchingAndKeepHistories)
{
    TFind dlg;
    // Set before the window is shown, because these options decide which controls the layout
    // contains.
    dlg.SetDisplayOptions(frdoShowAcrossTabs | frdoShowWrap | frdoShowResults);
    dlg.ShowReplace(QString());
    int finds = 0;
    QString shownDuringEvent;
    dlg.OnFind = [&] {
        ++finds;
        // Read inside the event, since the text to check is the one shown while the search is
        // running.
        shownDuringEvent = dlg.ResultsText();
    };
    int replaceAlls = 0;
    dlg.OnReplaceAll = [&] { ++replaceAlls; };

    // An empty search box does nothing at all.
    dlg.FindNextButtonClick();
    EXPECT_EQ(finds, 0);
    EXPECT_TRUE(dlg.SearchHistory().isEmpty());

    dlg.SetSearchText(QStringLiteral("one"));
    dlg.MatchCaseCheckBox->setChecked(true);
    dlg.UpDirectionRadioButton->setChecked(true);
    dlg.WrapCheckBox->setChecked(false);
    dlg.FindNextButtonClick();
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(shownDuringEvent, QStringLiteral("Searching..."));
    // Up is in the set and down is not, and the unchecked wrap box adds nothing. The action of the
    // pressed button is the last member.
    EXPECT_EQ(dlg.UserChoices(), (TFindUserChoices{frucUp, frucMatchCase, frucFindAction}));
    EXPECT_EQ(dlg.SearchHistory(), (QStringList{"one"}));
    EXPECT_TRUE(dlg.ReplaceHistory().isEmpty());

    dlg.SetSearchText(QStringLiteral("two"));
    dlg.SetReplaceText(QStringLiteral("2"));
    dlg.AcrossTabsCheckBox->setChecked(true);
    dlg.ReplaceAllButtonClick();
    EXPECT_EQ(replaceAlls, 1);
    // The set is gathered anew on each click: the replace action has taken the place of the find
    // action from the click before.
    EXPECT_EQ(dlg.UserChoices(),
              (TFindUserChoices{frucUp, frucMatchCase, frucAcrossTabs, frucReplaceAllAction}));
    dlg.SetSearchText(QStringLiteral("one"));
    dlg.FindNextButtonClick();
    // Searching for "one" again moves it to the top instead of listing it twice. The replacement
    // from the click in between stays in its own history.
    EXPECT_EQ(dlg.SearchHistory(), (QStringList{"one", "two"}));
    EXPECT_EQ(dlg.ReplaceHistory(), (QStringList{"2"}));
    EXPECT_EQ(dlg.SearchText(), QStringLiteral("one"));
}

TEST(FindDialog, LayoutsFollowModeAndDisplayOptions)
{
    TFind dlg;
    EXPECT_FALSE(dlg.ResultsLineUsable()); // hidden
    // The results line needs both its display option and a visible window: it is unusable above
    // because the window is hidden, and further down because the option is off.
    dlg.SetDisplayOptions(frdoShowAcrossTabs | frdoShowWrap | frdoShowResults);
    dlg.ShowFind(QStringLiteral("cust_id"));
    EXPECT_EQ(dlg.SearchText(), QStringLiteral("cust_id"));
    EXPECT_TRUE(dlg.ResultsLineUsable());
    EXPECT_FALSE(dlg.ReplaceComboBox->isVisible());
    EXPECT_FALSE(dlg.ReplaceAllButton->isVisible());
    EXPECT_TRUE(dlg.AcrossTabsCheckBox->isVisible());
    EXPECT_FALSE(dlg.MultiLineButton->isVisible());
    EXPECT_EQ(dlg.minimumHeight(), dlg.maximumHeight()); // fixed height
    // Kept for the comparison with the replace layout, which has an extra row and must come out
    // taller.
    const int findHeight = dlg.height();
    shot(dlg, "find-find.png");

    dlg.ShowReplace(QString());
    EXPECT_EQ(dlg.SearchText(), QStringLiteral("cust_id")); // an empty text keeps the box's
    EXPECT_TRUE(dlg.ReplaceComboBox->isVisible());
    EXPECT_TRUE(dlg.ReplaceButton->isVisible());
    EXPECT_GT(dlg.height(), findHeight);
    EXPECT_EQ(dlg.minimumHeight(), dlg.maximumHeight());
    shot(dlg, "find-replace.png");

    // Hidden options are unchecked, so they never take part unseen.
    dlg.AcrossTabsCheckBox->setChecked(true);
    // The box was checked while visible, so this shows that hiding it really clears the check.
    dlg.SetDisplayOptions(frdoShowWrap);
    dlg.ShowFind(QString());
    EXPECT_FALSE(dlg.AcrossTabsCheckBox->isVisible());
    EXPECT_FALSE(dlg.AcrossTabsCheckBox->isChecked());
    EXPECT_FALSE(dlg.ResultsLineUsable());

    dlg.CloseButtonClick();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(FindDialog, StoredChoicesOpenSearchingDown)
{
    TRegistry reg;
    // The registry outlives a run, so values from an earlier one are removed before the first
    // load, which expects to find nothing.
    reg.DeleteKey(QStringLiteral("\\Software\\FindDialogTest"));
    const QString path = QStringLiteral("\\Software\\FindDialogTest\\LocalSettings");
    {
        TFind dlg;
        // With no stored value the dialog opens with wrap on and searching down.
        dlg.LoadOptionsFromReg(path, QStringLiteral("FindOptions")); // nothing stored yet
        EXPECT_TRUE(dlg.WrapCheckBox->isChecked());
        EXPECT_TRUE(dlg.DownDirectionRadioButton->isChecked());
        // Unchanged choices are saved as the next load gives them back: later runs that
        // change nothing store the same text.
        dlg.SaveOptionsToReg(path, QStringLiteral("FindOptions"));
        // A second dialog does the loading, so the choices can come from the stored text alone.
        TFind next;
        next.LoadOptionsFromReg(path, QStringLiteral("FindOptions"));
        EXPECT_EQ(next.UserChoices(), dlg.UserChoices());
        dlg.SetUserChoices({frucUp, frucWrap, frucRegEx});
        dlg.SaveOptionsToReg(path, QStringLiteral("FindOptions"));
        dlg.SaveOptionsToReg(path, QString()); // no name: nothing
    }
    ASSERT_TRUE(reg.OpenKeyReadOnly(path));
    // The text keeps the upward direction as it was saved. Turning it downward is a matter of
    // loading, as the last dialog shows.
    EXPECT_EQ(reg.ReadString(QStringLiteral("FindOptions")),
              QStringLiteral("frucUp,frucWrap,frucRegEx"));
    // A single value proves that the save without a name wrote nothing.
    EXPECT_EQ(reg.GetValueNames().size(), 1);

    TFind dlg;
    // Unchecked first, so that the check found after loading must come from the stored choices.
    dlg.WrapCheckBox->setChecked(false);
    dlg.LoadOptionsFromReg(path, QStringLiteral("FindOptions"));
    EXPECT_TRUE(dlg.DownDirectionRadioButton->isChecked());
    EXPECT_FALSE(dlg.UpDirectionRadioButton->isChecked());
    EXPECT_TRUE(dlg.WrapCheckBox->isChecked());
    EXPECT_TRUE(dlg.RegularExpressionsCheckBox->isChecked());
    // Down has replaced the stored up instead of joining it, and the other two choices came
    // through.
    EXPECT_EQ(dlg.UserChoices(), (TFindUserChoices{frucDown, frucWrap, frucRegEx}));
}

TEST(FindDialog, MultilineReplaceWindow)
{
    TMultiRepForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Multiline Replace"));
    EXPECT_FALSE(form.CaseSensitiveCheckBox->isChecked());
    EXPECT_FALSE(form.OnlySelectionCheckbox->isChecked());
    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Control and Tab together put a tab character into the text instead of moving the focus away.
    QTest::keyClick(form.Memo1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("\t"));
    // Sample text for the picture; nothing is checked after this.
    form.Memo1->setPlainText(QStringLiteral("where a = 1\nand b = 2"));
    form.Memo2->setPlainText(QStringLiteral("where c = 3"));
    form.show();
    shot(form, "multiline-replace.png");
}
