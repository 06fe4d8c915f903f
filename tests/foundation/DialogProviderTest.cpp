// The provider switch and the scripted provider's handling of other modal windows.
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/QtDialogProvider.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(DialogProvider, ScopesNestAndRestoreTheRealDialogs)
{
    IDialogProvider *real = &GetDialogProvider();
    EXPECT_NE(dynamic_cast<TQtDialogProvider *>(real), nullptr);
    {
        TScriptedDialogProvider outer;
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
    dialogs.AnswerModal([](QDialog &d) {
        d.findChild<QLineEdit *>("NameEdit")->setText("t1");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ExecDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "t1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    QDialog unnamed;
    EXPECT_EQ(ExecDialog(unnamed), QDialog::Rejected);
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList({"BindEditor", "QDialog"}));
    EXPECT_EQ(dialogs.Unscripted(), 1);
}

TEST(DialogProvider, ScriptedInputAnswersOkCancelAndUnscripted)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.AnswerInput(QStringLiteral("scott"));
    dialogs.AnswerInput(std::nullopt);

    QString value = "old";
    EXPECT_TRUE(ShowInputQuery("Login", "User name:", value));
    EXPECT_EQ(value, "scott");
    EXPECT_FALSE(ShowInputQuery("Login", "Password:", value));
    EXPECT_EQ(value, "scott");
    EXPECT_FALSE(ShowInputQuery("Again", "Anything:", value));
    EXPECT_EQ(value, "scott");

    ASSERT_EQ(dialogs.Inputs().size(), 3);
    EXPECT_EQ(dialogs.Inputs().at(0).caption, "Login");
    EXPECT_EQ(dialogs.Inputs().at(0).prompt, "User name:");
    EXPECT_EQ(dialogs.Inputs().at(0).value, "old");
    EXPECT_EQ(dialogs.Inputs().at(1).value, "scott");
    EXPECT_EQ(dialogs.Unscripted(), 1);
}
