/*
 * Drives the find window as a user would, through key presses, check boxes and button clicks, and
 * checks what it hands to its search handler. The fixture installs a handler that copies the
 * form's options into a list at each request, so a test acts first and then compares the recorded
 * entries. One test removes the handler to show that the form's own properties and history are
 * still updated.
 */
#include "resultgrid/findgrid/FindInGridForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A copy of the options at the moment of the request; the form's getters change with the next
// search.
struct Request
{
    QString text;
    TFindInGridSearchMethod method;
    bool matchCase, whole, fromTop;
};

class FindInGridFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.FindNextHandler = [this](TFindInGridForm *f) {
            requests.append({f->TextToFind(), f->SearchMethod(), f->MatchCase(),
                             f->MatchWholeCellOnly(), f->StartFromTop()});
        };
        form.show();
    }
    void Type(const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The text is set directly, and only Return travels as a key event, so the modifiers reach
        // the form's key handling.
        form.FindTextComboBox->setEditText(text);
        QTest::keyClick(form.FindTextComboBox->lineEdit(), Qt::Key_Return, mods);
    }

    TFindInGridForm form{nullptr};
    QList<Request> requests;
};

} // namespace

TEST_F(FindInGridFormTest, EnterKeysChooseTheButtonAndNeverReachTheText)
{
    EXPECT_EQ(form.windowTitle(), "Find in Results");
    EXPECT_TRUE(form.SearchMethodButtons[figSearchByColumns]->isChecked());
    struct Case
    {
        Qt::KeyboardModifiers mods;
        bool fromTop;
    };
    for (const Case c : {Case{Qt::NoModifier, false}, Case{Qt::ShiftModifier, true},
                         Case{Qt::ControlModifier, true}}) {
        // Emptied for each case, so a size of 1 means this key press caused exactly one request.
        requests.clear();
        Type("abc", c.mods);
        ASSERT_EQ(requests.size(), 1) << int(c.mods);
        EXPECT_EQ(requests[0].fromTop, c.fromTop) << int(c.mods);
        EXPECT_EQ(form.FindTextComboBox->currentText(), "abc") << "no line break typed";
    }
}

TEST_F(FindInGridFormTest, ButtonsPassTheOptions)
{
    form.MatchCaseCheckBox->setChecked(true);
    form.SearchMethodButtons[figSearchByRows]->setChecked(true);
    form.FindTextComboBox->setEditText("x");
    form.FindFirstButton->click();
    form.MatchEntireCellCheckBox->setChecked(true);
    form.SearchMethodButtons[figSearchCurrentColOnly]->setChecked(true);
    form.FindNextButton->click();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, figSearchByRows);
    EXPECT_TRUE(requests[0].matchCase && !requests[0].whole && requests[0].fromTop);
    EXPECT_EQ(requests[1].method, figSearchCurrentColOnly);
    EXPECT_TRUE(requests[1].whole && !requests[1].fromTop);

    // A picture is saved only when this variable names a folder; otherwise the step is skipped.
    const QString folder = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        form.grab().save(folder + "/find-in-results.png");
    }
}

TEST_F(FindInGridFormTest, WithoutAHandlerOnlyPropertiesAndHistoryChange)
{
    form.FindNextHandler = nullptr;
    form.FindTextComboBox->setEditText("first");
    form.FindNextButton->click();
    // Differs from "first" only in case, so it replaces that history entry and the list stays at
    // one.
    form.FindTextComboBox->setEditText("FIRST");
    form.FindFirstButton->click();
    EXPECT_EQ(form.TextToFind(), "FIRST");
    EXPECT_TRUE(form.StartFromTop());
    EXPECT_EQ(form.History(), QStringList({"FIRST"}));
    EXPECT_EQ(form.FindTextComboBox->count(), 1);
    form.CancelButton->click();
    EXPECT_TRUE(form.isHidden()) << "Close only hides the window";
}
