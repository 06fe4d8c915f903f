// Where boxes and prompts appear: the centring rule and its clamping to the work area.
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/InputForm.h"
#include "foundation/dialogs/MessageForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Runs act on the next modal window to open. A modal dialog blocks its caller in a nested event
// loop, so this must be called before the dialog is opened; the 5 ms timer then fires inside that
// loop. Each call serves one modal window.
void WhenModalOpens(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before act runs, so that act could run an event loop without being called a
            // second time. deleteLater is used because the timer is still emitting its own signal
            // here.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

struct PlacementCase
{
    const char *name;
    QSize box;
    // With no form the box is centred on the monitor instead.
    std::optional<QRect> form;
    QPoint expected;
};

} // namespace

TEST(DialogPlacement, CentresOnTheFormAndCorrectsAgainstTheWorkArea)
{
    const QRect monitor(0, 0, 1920, 1080);
    // 40 pixels shorter than the monitor, which tells the two apart: without a form the expected y
    // is (1080 - 200) / 2 = 440, where the work area would give 420.
    const QRect work(0, 0, 1920, 1040);
    // Each position is form start + (form size - box size) / 2, then corrected. For "right edge" x
    // is 1700 + 0, and 1700 + 400 passes 1920, so it moves back to 1520. For the box wider than
    // the work area x starts at 560 - 600 = -40; no position fits, and the left edge wins with 0.
    // For "odd negative" x is 100 + (400 - 401) / 2 = 100, where rounding down would give 99.
    const PlacementCase cases[] = {
        {"inside", {400, 200}, QRect(100, 100, 1000, 800), {400, 400}},
        {"right edge", {400, 200}, QRect(1700, 100, 400, 800), {1520, 400}},
        {"wider than the work area", {2000, 200}, QRect(560, 100, 800, 800), {0, 400}},
        {"below the work area", {400, 300}, QRect(100, 900, 400, 400), {100, 740}},
        {"above and left", {400, 300}, QRect(-300, -300, 200, 200), {0, 0}},
        {"no form: the monitor", {400, 200}, std::nullopt, {760, 440}},
        // Odd differences truncate toward zero, also when negative.
        {"odd negative", {401, 201}, QRect(100, 100, 400, 200), {100, 100}},
    };
    for (const PlacementCase &c : cases)
        EXPECT_EQ(CenteredPositionOn(c.box, c.form, monitor, work), c.expected) << c.name;
}

TEST(DialogPlacement, MessageBoxOnAParentNearTheScreenEdgeStaysOnScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setWindowTitle("Owner");
    // The owner starts 150 pixels before the right edge and is 400 wide, so its middle lies beyond
    // the area and a centred box has to be pushed back.
    parent.setGeometry(area.right() - 150, area.top() + 60, 400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    QRect boxFrame;
    WhenModalOpens([&](QWidget *w) {
        // Measured while the box is still open; the key press below is what lets ShowMessageDialog
        // return.
        boxFrame = w->frameGeometry();
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageDialog("A message near the edge", mtWarning, {mbOK}, mbOK, &parent), mrOk);
    // A default QRect is invalid, so this also proves that the callback ran.
    ASSERT_TRUE(boxFrame.isValid());
    const QRect owner = parent.frameGeometry();
    // Only the horizontal position is corrected; the vertical one stays centred on the owner.
    EXPECT_EQ(boxFrame.right(), area.right());
    EXPECT_EQ(boxFrame.top(), owner.top() + (owner.height() - boxFrame.height()) / 2);
}

TEST(DialogPlacement, MessageBoxCentresOnItsParent)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    // The owner fills the work area but for a 20 pixel margin, so a box smaller than it needs no
    // correction and the plain centring formula must hold exactly.
    parent.setGeometry(area.left() + 20, area.top() + 20, area.width() - 40, area.height() - 40);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QRect boxFrame;
    WhenModalOpens([&](QWidget *w) {
        boxFrame = w->frameGeometry();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ShowMessageDialog("Centred", mtInformation, {mbOK, mbCancel}, mbOK, &parent);
    const QRect owner = parent.frameGeometry();
    EXPECT_EQ(boxFrame.left(), owner.left() + (owner.width() - boxFrame.width()) / 2);
    EXPECT_EQ(boxFrame.top(), owner.top() + (owner.height() - boxFrame.height()) / 2);
}

TEST(DialogPlacement, WithoutAParentTheBoxCentresOnTheMainWindow)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.setGeometry(area.left() + 10, area.top() + 10, area.width() / 2, area.height() / 2);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The box below is given no parent, so its position depends on this lookup finding the window.
    EXPECT_EQ(ApplicationMainForm(), &main);
    QRect boxFrame;
    WhenModalOpens([&](QWidget *w) {
        boxFrame = w->frameGeometry();
        QTest::keyClick(w, Qt::Key_Return);
    });
    ShowMessageDialog("No parent", mtInformation, {mbOK});
    const QRect owner = main.frameGeometry();
    // A box larger than this half-size window would start outside the area. With the area at 0 and
    // an owner at 10 that is 400 wide, a 440 wide box gives 10 - 20 = -10, which becomes 0.
    EXPECT_EQ(boxFrame.left(),
              std::max(area.left(), owner.left() + (owner.width() - boxFrame.width()) / 2));
    EXPECT_EQ(boxFrame.top(),
              std::max(area.top(), owner.top() + (owner.height() - boxFrame.height()) / 2));
}

TEST(DialogPlacement, CenterFormOnFormMovesOnlyWhenAsked)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setGeometry(area.left() + 10, area.top() + 10, 400, 300);
    QWidget form;
    form.setGeometry(area.left(), area.top(), 200, 100);
    CenterFormOnForm(&form, &parent, false);
    EXPECT_EQ(form.pos(), area.topLeft());
    CenterFormOnForm(&form, &parent, true);
    // 10 + (400 - 200) / 2 across and 10 + (300 - 100) / 2 down both give 110.
    EXPECT_EQ(form.pos(), QPoint(area.left() + 110, area.top() + 110));
    CenterFormOnForm(nullptr, &parent, true); // nothing to move: no crash
}

TEST(DialogInput, OkReturnsTheTypedTextCancelLeavesTheValue)
{
    QString value = "old";
    WhenModalOpens([](QWidget *w) {
        auto *form = qobject_cast<TInputForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Variable");
        EXPECT_EQ(form->InputLabel->text(), "Enter value for x:");
        EXPECT_EQ(form->InputEdit->text(), "old");
        // Emptied first so that the result does not depend on the cursor or selection the form
        // starts with.
        form->InputEdit->clear();
        QTest::keyClicks(form->InputEdit, "new value");
        QTest::keyClick(form->InputEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(TInputForm::KvInputQuery("Variable", "Enter value for x:", value, nullptr));
    EXPECT_EQ(value, "new value");

    // The second round goes through ShowInputQuery, which has to open the same TInputForm. The
    // text typed here is dropped on Cancel: value is written only when the form is accepted.
    WhenModalOpens([](QWidget *w) {
        auto *form = qobject_cast<TInputForm *>(w);
        QTest::keyClicks(form->InputEdit, " changed");
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowInputQuery("Variable", "Enter value for x:", value, nullptr));
    EXPECT_EQ(value, "new value");
}

TEST(DialogInput, LongPromptWidensTheFormUpToHalfTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int chars : {10, 60, 400}) {
        const QString prompt = QString("x").repeated(chars) + ":";
        TInputForm form;
        form.Setup("Input", prompt, QString());
        form.FitToPrompt();
        const int needed = form.InputLabel->x() + form.InputLabel->width() + 11;
        const int limit = int(std::lround(area.width() * 50 / 100.0));
        // The minimum of 339 wins over the limit. With a work area 1600 wide the limit is 800, so
        // a prompt needing 1000 gives 800 and one needing 150 gives 339; with an area 600 wide the
        // limit of 300 still gives 339.
        const int expected = std::max(339, std::min(needed, limit));
        EXPECT_EQ(form.width(), expected) << chars;
        // Edit and buttons follow the right edge.
        EXPECT_EQ(form.width() - (form.InputEdit->x() + form.InputEdit->width()), 11);
        EXPECT_EQ(form.width() - (form.CancelButton->x() + form.CancelButton->width()), 11);
    }
}
