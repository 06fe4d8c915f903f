/*
 * Drives the page options dialog through its edits, tag menu and buttons, and checks what reaches
 * the options object and the registry. The dialog works on a TKorvanePageOptions bound to a test
 * key and a PDF printer: margin edits filter and normalise what is entered, an accepted dialog
 * copies its fields back to the options, and saving as defaults writes them to the registry as
 * well. Modal runs are answered by a scripted provider, which must be in scope before the dialog
 * is opened.
 */
#include "PrintTestSupport.h"

#include "output/printing/PageOptions.h"
#include "output/printing/PageOptionsForm.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString Base = QStringLiteral("\\Software\\Test\\PageForm");

class PageOptionsFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(Base);
    }
    QString Stored(const char *Name)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(Base + QStringLiteral("\\PagePrintSettings")))
            return QStringLiteral("<missing>");
        // The marker keeps an absent value apart from one stored as an empty text.
        return reg.ValueExists(QLatin1String(Name)) ? reg.ReadString(QLatin1String(Name))
                                                    : QStringLiteral("<missing>");
    }
    std::unique_ptr<QPrinter> printer = MakePdfPrinter();
    // Built on the printer above, so it has to stay declared after it.
    TKorvanePageOptions options{Base, true, *printer};
};

TEST_F(PageOptionsFormTest, MarginEditsTakeOnlyMarginCharacters)
{
    TPageOptionsForm form(options);
    form.show();
    form.LeftEdit->clear();
    form.LeftEdit->setFocus();
    // Of the keys typed, x, a and the semicolon are dropped; digits, the point, the inch mark and
    // the letters c and m stay, which leaves 12.5"cm.
    QTest::keyClicks(form.LeftEdit, QStringLiteral("1x2.5a\"cm;"));
    EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("12.5\"cm"));
    QTest::keyClick(form.LeftEdit, Qt::Key_Backspace);
    EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("12.5\"c"));
    // A pasted text is normalised when the edit is left.
    auto leave = [](QLineEdit *edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    };
    // setText bypasses the key filter, so leaving the edit has to correct it: a text without a
    // number falls back to one inch, and 25.4mm below becomes the same inch because these options
    // work in inches.
    form.LeftEdit->setText(QStringLiteral("wide"));
    leave(form.LeftEdit);
    EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("1\""));
    form.RightEdit->setText(QStringLiteral("25.4mm"));
    leave(form.RightEdit);
    EXPECT_EQ(form.RightEdit->text(), QStringLiteral("1\""));
    // Header texts are free text: neither filtered nor normalised.
    form.HeaderLeftEdit->setFocus();
    QTest::keyClicks(form.HeaderLeftEdit, QStringLiteral("x;y"));
    leave(form.HeaderLeftEdit);
    EXPECT_EQ(form.HeaderLeftEdit->text(), QStringLiteral("x;y"));
}

TEST_F(PageOptionsFormTest, TagMenuInsertsAtTheCaret)
{
    TPageOptionsForm form(options);
    const QStringList captions = [&] {
        QStringList c;
        for (QAction *a : form.TagPopupMenu()->actions())
            c << a->text();
        return c;
    }();
    EXPECT_EQ(captions.size(), 12);
    EXPECT_EQ(captions[2], QStringLiteral("{title} - {account}"));
    EXPECT_EQ(captions.last(), QStringLiteral("Clear field"));
    form.HeaderLeftEdit->setText(QStringLiteral("AB"));
    form.HeaderLeftEdit->setCursorPosition(1);
    form.InsertTag(form.HeaderLeftEdit, QStringLiteral("{title} - {account}"));
    EXPECT_EQ(form.HeaderLeftEdit->text(), QStringLiteral("A{title} - {account}B"));
    // The selected A is replaced, and the ampersand, a menu's mnemonic mark, is not inserted.
    form.HeaderLeftEdit->setSelection(0, 1);
    form.InsertTag(form.HeaderLeftEdit, QStringLiteral("&{page}"));
    EXPECT_EQ(form.HeaderLeftEdit->text(), QStringLiteral("{page}{title} - {account}B"));
    form.InsertTag(nullptr, QStringLiteral("{page}")); // no edit opened the menu: nothing
}

TEST_F(PageOptionsFormTest, OkCopiesBackSaveAsDefaultsAlsoStoresCancelKeepsAll)
{
    auto edit = [](TPageOptionsForm &f) {
        f.FooterCenterEdit->setText(QStringLiteral("{workspace}"));
        f.RecordLines->setChecked(false);
        f.SpreadsheetTitleEdit->setText(QStringLiteral("T"));
        f.PageControl1->setCurrentIndex(1);
    };
    // Cancel must change neither side, OK the options alone, and the save button both.
    struct Case
    {
        const char *button;
        bool result, changed, stored;
    } cases[] = {
        {"cancel", false, false, false}, {"ok", true, true, false}, {"save", true, true, true}};
    for (const Case &c : cases) {
        // Removes what a previous case stored; the options are built after it, so each case loads
        // the defaults.
        SetUp();
        TKorvanePageOptions opts(Base, true, *printer);
        TScriptedDialogProvider dialogs;
        dialogs.AnswerModal([&](QDialog &d) {
            auto &f = static_cast<TPageOptionsForm &>(d);
            edit(f);
            const QString button = QString::fromLatin1(c.button);
            // The save button is clicked with the dialog still open, which then ends as accepted
            // like the OK case.
            if (button == u"save")
                f.findChild<QPushButton *>(QStringLiteral("SaveAsDefaultsButton"))->click();
            return button == u"cancel" ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        TDialogProviderScope scope(dialogs);
        EXPECT_EQ(opts.ShowPageOptionsModal(), c.result) << c.button;
        EXPECT_EQ(opts.FFooterCenterText == u"{workspace}", c.changed) << c.button;
        EXPECT_EQ(opts.FRecordLines, c.changed ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(opts.FTitleText == u"T", c.changed) << c.button;
        EXPECT_EQ(opts.FCurrentPageIndex, c.changed ? 1 : 0) << c.button;
        // A missing value compares unequal too, so cancel and OK are shown to store neither edit.
        EXPECT_EQ(Stored("FooterCenterText") == u"{workspace}", c.stored) << c.button;
        EXPECT_EQ(Stored("RecordLines") == u"0", c.stored) << c.button;
    }
}

} // namespace
