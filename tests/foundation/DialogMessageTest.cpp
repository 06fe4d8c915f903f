// Message boxes through the real window (driven by keys and clicks while it runs modally) and
// through the scripted provider.
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/MessageForm.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/help/EBookHelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "support/WindowShot.h"

#include <functional>

namespace {

using TestSupport::WhenModalOpens;

// One row of the key test: the box to show, the key to send to it and the modal result that must
// come back.
struct KeyCase
{
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton;
    Qt::Key key;
    // A modal result (mr...), not a button identifier (mb...): pressing mbNo gives mrNo.
    int expected;
};

} // namespace

TEST(DialogMessage, KeysGiveTheDefaultOrTheEscapeButtonsResult)
{
    // Return and the keypad's Enter press the default button. Escape ignores the default and takes
    // Cancel, else No, else OK: with Yes and No and Yes as default, it gives mrNo.
    const KeyCase cases[] = {
        {{mbYes, mbNo}, mbNo, Qt::Key_Return, mrNo},
        {{mbYes, mbNo}, mbYes, Qt::Key_Enter, mrYes},
        {{mbOK}, mbOK, Qt::Key_Return, mrOk},
        {{mbYes, mbNo, mbCancel}, mbYes, Qt::Key_Escape, mrCancel},
        {{mbYes, mbNo}, mbYes, Qt::Key_Escape, mrNo},
        {{mbOK, mbCancel}, mbOK, Qt::Key_Escape, mrCancel},
        {{mbOK}, mbOK, Qt::Key_Escape, mrOk},
    };
    for (const KeyCase &c : cases) {
        // The key goes to the window itself, not to a button, so the form has to find the right
        // button. The handler is set up first because ShowMessageDialog blocks until the box
        // closes.
        WhenModalOpens([&c](QWidget *w) { QTest::keyClick(w, c.key); });
        EXPECT_EQ(
            ShowMessageDialog(QStringLiteral("Go on?"), mtConfirmation, c.buttons, c.defaultButton),
            c.expected)
            << "buttons " << c.buttons.bits() << " key " << c.key;
    }
}

TEST(DialogMessage, ButtonsAppearInFixedOrderAndEachGivesItsResult)
{
    // The buttons are listed out of order on purpose, since the set must not decide where they
    // appear.
    const TMsgDlgButtons set{mbYesToAll, mbNoToAll, mbCancel, mbNo, mbYes};
    const QStringList order{"Yes", "No", "Cancel", "NoToAll", "YesToAll"};
    // Runs parallel to the order above: the button at position i must give the result at position
    // i.
    const int results[] = {mrYes, mrNo, mrCancel, mrNoToAll, mrYesToAll};
    for (int i = 0; i < order.size(); ++i) {
        QStringList seen;
        QString defaultName;
        // A click closes the box, so each pass opens a new one and clicks the next button. The
        // lambda takes i by value and fills the locals seen and defaultName by reference.
        WhenModalOpens([&, i](QWidget *w) {
            auto *form = qobject_cast<TMessageForm *>(w);
            ASSERT_NE(form, nullptr);
            int lastX = -1;
            for (QPushButton *b : form->Buttons()) {
                seen << b->objectName();
                // Strictly growing x positions show that the order of Buttons is also the order
                // from left to right.
                EXPECT_GT(b->x(), lastX);
                lastX = b->x();
                if (b->isDefault())
                    defaultName = b->objectName();
            }
            QTest::mouseClick(form->Buttons().at(i), Qt::LeftButton);
        });
        // NoToAll is the default in each pass, yet the result follows the button that was clicked.
        EXPECT_EQ(ShowMessageDialog("Replace?", mtWarning, set, mbNoToAll), results[i]);
        EXPECT_EQ(seen, order);
        EXPECT_EQ(defaultName, "NoToAll");
    }
}

TEST(DialogMessage, EnterPressesTheFocusedButton)
{
    WhenModalOpens([](QWidget *w) {
        auto *form = qobject_cast<TMessageForm *>(w);
        // Yes is the default, but the focus moves to No and Return is sent to that button. The
        // result mrNo shows that a focused button goes before the default.
        form->Button(mbNo)->setFocus();
        QTest::keyClick(form->Button(mbNo), Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageDialog("Delete?", mtConfirmation, {mbYes, mbNo}, mbYes), mrNo);
}

TEST(DialogMessage, DefaultOutsideTheSetLeavesNoDefaultButton)
{
    TMessageDialogRequest request;
    request.buttons = {mbYes, mbNo};
    // OK is not among the buttons, and the form must not make Yes or No the default in its place.
    // It is only built here, never shown.
    request.defaultButton = mbOK;
    TMessageForm form(request);
    for (QPushButton *b : form.Buttons())
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
}

TEST(DialogMessage, TitleIconAndTextFollowTheType)
{
    TMessageDialogRequest request;
    request.text = "Line one\nLine two";
    request.type = mtError;
    TMessageForm error(request);
    EXPECT_EQ(error.windowTitle(), "Error");
    EXPECT_NE(error.findChild<QLabel *>("Image"), nullptr);
    EXPECT_EQ(error.MessageText()->toPlainText(), "Line one\nLine two");
    // The whole text fits: the text is as tall as its wrapped lines need.
    EXPECT_GE(error.MessageText()->viewport()->height(),
              error.MessageText()->document()->size().height());

    request.type = mtCustom;
    TMessageForm custom(request);
    // A custom box has no title of its own type, so it takes the application's name, and it shows
    // no icon.
    EXPECT_EQ(custom.windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(custom.findChild<QLabel *>("Image"), nullptr);
}

TEST(DialogMessage, HelpButtonAndF1OpenTheContextAndKeepTheBoxOpen)
{
    QStringList calls;
    // The launcher only notes its arguments, so the test can count the help requests and see their
    // context.
    EBookHelpViewer().SetLauncher([&](const QString &, const QStringList &args) {
        calls << args.join('|');
        return QString();
    });
    WhenModalOpens([](QWidget *w) {
        auto *form = qobject_cast<TMessageForm *>(w);
        // Help is the one button here that must not end the box. F1 does the same, and the box
        // must still be visible after both.
        QTest::mouseClick(form->Button(mbHelp), Qt::LeftButton);
        QTest::keyClick(form, Qt::Key_F1);
        EXPECT_TRUE(form->isVisible());
        // With neither Cancel nor No in the set, Escape counts as OK, which gives the mrOk
        // expected below.
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageDialog("Help?", mtInformation, {mbOK, mbHelp}, mbOK, nullptr, 1234), mrOk);
    // There are two equal entries, one from the click and one from F1, both with the help context
    // passed to ShowMessageDialog.
    EXPECT_EQ(calls, QStringList({"index.html?contextid=1234", "index.html?contextid=1234"}));
    // The launcher holds a reference to the local calls and would outlive it, so it must be
    // removed before the test ends.
    EBookHelpViewer().SetLauncher({});
}

TEST(DialogMessage, CustomCaptionsRelabelAndSpaceTheButtons)
{
    // Set only inside the handler, so the last check, that it is above 0, proves that the handler
    // ran to its end.
    int widthBefore = 0;
    WhenModalOpens([&](QWidget *w) {
        auto *form = qobject_cast<TMessageForm *>(w);
        EXPECT_EQ(form->windowTitle(), "Transaction");
        const QFontMetrics metrics(form->font());
        const QList<QPushButton *> buttons = form->Buttons();
        ASSERT_EQ(buttons.size(), 3);
        const QStringList captions{"Commit", "Rollback", "Cancel"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->text(), captions[i]);
            // The width is that of the caption in the form's font plus 40. A caption 60 wide gives
            // a button of 100.
            EXPECT_EQ(buttons[i]->width(), metrics.horizontalAdvance(captions[i]) + 40);
            if (i > 0) {
                // The gap is 10 pixels: a button at x 20 that is 100 wide puts the next one at
                // 130.
                EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + buttons[i - 1]->width() + 10);
            }
        }
        // The form must grow with the captions and leave at least 50 to the right of the last
        // button.
        EXPECT_GE(form->width(), buttons[2]->x() + buttons[2]->width() + 50);
        widthBefore = form->width();
        // This button reads Rollback but is still mbNo, so the box returns mrNo. Captions change
        // the text, not the result.
        QTest::mouseClick(buttons[1], Qt::LeftButton);
    });
    EXPECT_EQ(ShowCustomMessageDialog("Commit the open transaction?", mtInformation,
                                      {mbYes, mbNo, mbCancel}, {"Commit", "Rollback", "Cancel"},
                                      mbYes, "Transaction"),
              mrNo);
    EXPECT_GT(widthBefore, 0);
}

TEST(DialogMessage, FewerCaptionsThanButtonsKeepStandardCaptions)
{
    TMessageDialogRequest request;
    request.buttons = {mbYes, mbNo, mbCancel};
    TMessageForm form(request);
    // The empty second caption and the absent third one have the same effect: No and Cancel keep
    // their standard text. The & in &No is Qt's mark for the shortcut letter.
    SetDialogButtonCaptions(form, {"Commit", ""});
    EXPECT_EQ(form.Button(mbYes)->text(), "Commit");
    EXPECT_EQ(form.Button(mbNo)->text(), "&No");
    EXPECT_EQ(form.Button(mbCancel)->text(), "Cancel");
}

TEST(DialogMessage, ProviderReceivesEveryParameterAndItsAnswerIsReturned)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QWidget parent;
    // Only one answer is queued, so the first call uses it up and the three calls after it go
    // unscripted.
    dialogs.AnswerMessage(mrNoToAll);
    EXPECT_EQ(
        ShowMessageDialog("Overwrite?", mtWarning, {mbYes, mbNo, mbNoToAll}, mbNo, &parent, 42),
        mrNoToAll);
    // Unscripted: answered as Escape would (Cancel, else No, else OK).
    EXPECT_EQ(ShowMessageDialog("Save?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel);
    EXPECT_EQ(ShowMessageDialog("Done.", mtInformation, {mbOK}), mrOk);
    // There is no Cancel in this set, so the unscripted answer is No. The replaced caption has no
    // influence on it.
    EXPECT_EQ(ShowCustomMessageDialog("Tx?", mtInformation, {mbYes, mbNo}, {"Commit"}, mbYes,
                                      "Transaction"),
              mrNo);

    ASSERT_EQ(dialogs.Messages().size(), 4);
    const TMessageDialogRequest &first = dialogs.Messages().at(0);
    EXPECT_EQ(first.text, "Overwrite?");
    EXPECT_EQ(first.type, mtWarning);
    EXPECT_EQ(first.buttons, (TMsgDlgButtons{mbYes, mbNo, mbNoToAll}));
    EXPECT_EQ(first.defaultButton, mbNo);
    EXPECT_EQ(first.parent, &parent);
    EXPECT_EQ(first.helpContext, 42);
    EXPECT_TRUE(dialogs.Messages().at(3).custom);
    // The short caption list reaches the provider as it was given, not filled up to the number of
    // buttons.
    EXPECT_EQ(dialogs.Messages().at(3).captions, QStringList{"Commit"});
    EXPECT_EQ(dialogs.Messages().at(3).title, "Transaction");
    // Three of the four calls found no scripted answer, and none is left over, so the script and
    // the calls matched as planned.
    EXPECT_EQ(dialogs.Unscripted(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

namespace {

// In a child on a small screen: boxes with a word wider than the screen, a long paragraph and
// many lines. Each box must lie on the screen with its OK button, its text wrapped (scrolled
// only when taller than the screen). Prints what it saw; exits 0 when all held.
int showLongMessages(const QStringList &)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTextStream out(stdout);
    out << "screen " << area.width() << "x" << area.height() << "\n";
    // One word of 1000 digits without a space, so it can only fit if the text is also broken
    // inside words.
    const QString digits = QStringLiteral("9") + QString(999, u'8');
    const QString texts[] = {
        QStringLiteral("Couldn't update record:\r\n'") + digits +
            QStringLiteral("' is not a valid FMTBcd value."),
        QStringLiteral("line\n").repeated(200),
        QStringLiteral("A sentence of some words that goes on. ").repeated(15),
    };
    int failures = 0;
    for (const QString &text : texts) {
        WhenModalOpens([&](QWidget *w) {
            auto *form = qobject_cast<TMessageForm *>(w);
            QPushButton *ok = form ? form->Button(mbOK) : nullptr;
            if (!ok) {
                ++failures;
                return;
            }
            // The frame geometry includes the title bar and borders, which must be on the screen
            // too.
            const QRect frame = form->frameGeometry();
            // The button's position is relative to its parent, so it is mapped to global
            // coordinates before it is compared with the screen area.
            const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            QTextEdit *message = form->MessageText();
            const bool shown = area.contains(frame) && area.contains(button);
            // Only the text of 200 lines passes this limit. The first text has a single line feed
            // and the third has none.
            const bool tall = text.count(u'\n') > 100;
            const bool whole =
                message->document()->size().height() <= message->viewport()->height();
            out << "box " << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                << frame.y() << (shown ? " on" : " OFF") << " the screen, text "
                << (whole ? "whole" : "scrolled") << "\n";
            // The last two flags must differ. A tall text shown whole is as much a failure as a
            // short one that scrolls, so equal values count in both cases.
            if (!shown || whole == tall)
                ++failures;
            SaveWindowShot(*form, tall ? "long-message-lines.png" : "long-message.png");
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        ShowMessageDialog(text, mtWarning, {mbOK});
    }
    out.flush();
    // The count becomes the child's exit code, so 0 means that no check failed.
    return failures;
}
// Registers the function under the name by which the test below starts it, so the two strings must
// stay equal.
TAVRIMOOR_TEST_CHILD("long-messages", showLongMessages);

} // namespace

TEST(DialogMessage, LongMessagesWrapWithinASmallScreen)
{
    int exitCode = 0;
    // The boxes are laid out in a child process because it can be given a small screen of its own,
    // whatever screen this process has.
    const QString seen = TestSupport::runChildOnSmallScreen(QStringLiteral("long-messages"), exitCode);
    // Checked first, since on a larger screen the boxes could fit without showing anything about
    // the limits.
    EXPECT_TRUE(seen.startsWith(QStringLiteral("screen 640x480"))) << seen.toStdString();
    // A handler that never ran would add no failure and leave the exit code at 0. Counting one box
    // line for each of the three texts catches that.
    EXPECT_EQ(seen.count(QStringLiteral("box ")), 3) << seen.toStdString();
    EXPECT_EQ(exitCode, 0) << seen.toStdString();
}
