// The provider switch and the scripted provider's handling of other modal windows.
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/QtDialogProvider.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/dialogs/UnattendedDialogProvider.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

// A scope installs its provider on construction and puts the previous one back on destruction, so
// scopes have to end in reverse order, as nested blocks do.
TEST(DialogProvider, ScopesNestAndRestoreTheRealDialogs)
{
    IDialogProvider *real = &GetDialogProvider();
    EXPECT_NE(dynamic_cast<TQtDialogProvider *>(real), nullptr);
    {
        TScriptedDialogProvider outer;
        // Declared after its provider and therefore destroyed first, so the provider is
        // uninstalled while it still exists.
        TDialogProviderScope outerScope(outer);
        {
            TScriptedDialogProvider inner;
            TDialogProviderScope innerScope(inner);
            EXPECT_EQ(&GetDialogProvider(), &inner);
        }
        EXPECT_EQ(&GetDialogProvider(), &outer);
    }
    EXPECT_EQ(&GetDialogProvider(), real);
}

TEST(DialogProvider, ScriptedModalWindowsAreFilledInAndAnswered)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);

    QDialog dialog;
    dialog.setObjectName("BindEditor");
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("NameEdit");
    // The callback takes the user's place: it gets the dialog itself, fills in its fields and
    // returns the result code.
    dialogs.AnswerModal([](QDialog &d) {
        d.findChild<QLineEdit *>("NameEdit")->setText("t1");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ExecDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "t1");
    // The returned code and the dialog's own result must agree, since a caller can read either.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    QDialog unnamed;
    // The one queued answer was used up by the first dialog, so this one is rejected and counted
    // as unscripted.
    EXPECT_EQ(ExecDialog(unnamed), QDialog::Rejected);
    // Windows are listed by object name, or by class name when they have none.
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList({"BindEditor", "QDialog"}));
    EXPECT_EQ(dialogs.Unscripted(), 1);
}

TEST(DialogProvider, ScriptedInputAnswersOkCancelAndUnscripted)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    // Answers are used in the order they were queued. A text means OK, and nullopt means Cancel.
    dialogs.AnswerInput(QStringLiteral("scott"));
    dialogs.AnswerInput(std::nullopt);

    QString value = "old";
    EXPECT_TRUE(ShowInputQuery("Login", "User name:", value));
    EXPECT_EQ(value, "scott");
    EXPECT_FALSE(ShowInputQuery("Login", "Password:", value));
    EXPECT_EQ(value, "scott");
    // The queue is empty now, which acts like Cancel but raises the unscripted count; the scripted
    // Cancel before it does not.
    EXPECT_FALSE(ShowInputQuery("Again", "Anything:", value));
    EXPECT_EQ(value, "scott");

    ASSERT_EQ(dialogs.Inputs().size(), 3);
    EXPECT_EQ(dialogs.Inputs().at(0).caption, "Login");
    EXPECT_EQ(dialogs.Inputs().at(0).prompt, "User name:");
    // The value is recorded as it was when the prompt opened, before the answer: "old" here, and
    // "scott" for the second prompt.
    EXPECT_EQ(dialogs.Inputs().at(0).value, "old");
    EXPECT_EQ(dialogs.Inputs().at(1).value, "scott");
    EXPECT_EQ(dialogs.Unscripted(), 1);
}

// Where no one can answer, every question the program asks gets the answer that changes
// nothing, at once, and ends the run; only a prompt with a given default goes on.
TEST(UnattendedDialogProvider, AnswersWhatChangesNothingAndEndsTheRun)
{
    int ended = 0;
    TUnattendedDialogProvider unattended([&ended] { ++ended; });
    TDialogProviderScope scope(unattended);
    // Cancel is preferred to No, and No to Yes. With Yes, No and Cancel the answer is mrCancel;
    // with the "to all" buttons it is plain mrNo, not an answer for later questions too. A lone OK
    // leaves no other choice.
    struct TCase
    {
        TMsgDlgButtons Buttons;
        int Result;
    } const cases[] = {
        {{mbOK}, mrOk},
        {{mbOK, mbCancel}, mrCancel},
        {{mbYes, mbNo}, mrNo},
        {{mbYes, mbNo, mbCancel}, mrCancel},
        {{mbYes, mbNo, mbNoToAll, mbYesToAll}, mrNo},
        {{mbAbort, mbRetry, mbIgnore}, mrAbort},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(ShowMessageDialog(QStringLiteral("Overwrite?"), mtConfirmation, c.Buttons),
                  c.Result)
            << c.Buttons.bits();
    // Neither the custom captions nor mbYes as the default button sways the answer; it follows
    // from the button set alone.
    EXPECT_EQ(ShowCustomMessageDialog(QStringLiteral("Open transaction"), mtInformation,
                                      {mbYes, mbNo, mbCancel},
                                      {QStringLiteral("Commit"), QStringLiteral("Rollback"),
                                       QStringLiteral("Cancel")},
                                      mbYes, QStringLiteral("Transaction")),
              mrCancel);

    QString value = QStringLiteral("7");
    EXPECT_FALSE(ShowInputQuery(QStringLiteral("Accept"), QStringLiteral("Value?"), value));
    // The same prompt is accepted once its value is marked as a default, and the value stays "7".
    EXPECT_TRUE(ShowInputQuery(QStringLiteral("Accept"), QStringLiteral("Value?"), value, nullptr,
                               /*valueIsDefault=*/true));
    EXPECT_EQ(value, QStringLiteral("7"));

    QDialog plain;
    new QLabel(QStringLiteral("Enter a value"), &plain);
    EXPECT_EQ(ExecDialog(plain), int(QDialog::Rejected));
    QDialog marked;
    // A dialog can carry its own unattended result; without one, as above, it is rejected.
    SetUnattendedResult(marked, QDialog::Accepted);
    EXPECT_EQ(ExecDialog(marked), int(QDialog::Accepted));
    EXPECT_FALSE(marked.isVisible());

    EXPECT_TRUE(unattended.Ending());
    // Several questions were asked above, yet the callback may run only once.
    EXPECT_EQ(ended, 1) << "the run is ended once";
}
