// The binding of form controls to options by name, on a small fixture form and on the options
// dialog itself with the application's catalogue.
#include "shell/options/OptionBinder.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/registry/Registry.h"
#include "shell/options/OptionColorBox.h"
#include "shell/options/OptionFontEdit.h"
#include "shell/options/OptionRadioGroup.h"
#include "shell/options/OptionsDialog.h"

#include "../support/WindowShot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Checks the round trip between form controls and text options, first with single controls on a
// bare widget and then through the whole options dialog. A control takes part when it has a Tag
// property and an object name equal to an option's name; Load fills it from the option and Store
// writes it back. The bare-widget tests declare their options by hand in a small handler of their
// own. The dialog tests share the program's option handler, reset before each test, and queue
// answers for message, modal and file dialogs before the click that opens them.
class TFixtureOptions : public TBaseOptionHandler
{
public:
    TFixtureOptions()
        : TBaseOptionHandler(QStringLiteral("\\Software\\BinderTest"), QStringLiteral("Opts"))
    {}
    // The empty body leaves the handler without options until a test declares them through Add.
    void SetupOptions() override {}
    // An empty def means that the default equals the stored value, so a case that needs the two to
    // differ has to pass both.
    void Add(const QString &name, const QString &value, const QString &def = QString())
    {
        AddOption(name, def.isEmpty() ? value : def, value);
    }
};

struct TBindCase
{
    const char *label;
    // A factory and not a ready widget, because each case gets its own form, which as the parent
    // also deletes the control.
    std::function<QWidget *(QWidget *)> make;
    QString stored;
    QString defaultValue;
    std::function<bool(QWidget *)> loaded; // what the control shows after the load
    QString storedBack;                    // the option after storing the untouched control
};

// Gives a control the two things the binder looks for, its name and its Tag. The result is a plain
// QWidget pointer, so callers cast it back to the class they created.
QWidget *Tagged(QWidget *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    w->setProperty("Tag", 1);
    return w;
}

// The order of the items matters: the cases expect "2" to select the third one and the text
// "Autosize Data" to select index 1.
QComboBox *SizeCombo(QWidget *p)
{
    auto *c = new QComboBox(p);
    c->addItems({"No Autosize", "Autosize Data", "Autosize Data and Titles"});
    return c;
}

TEST(OptionBinderTest, LoadsAndStoresEachControlClass)
{
    const std::vector<TBindCase> cases = {
        {"combo digits",
         [](QWidget *p) { return Tagged(SizeCombo(p), "Opt"); },
         "2",
         {},
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex() == 2; },
         "2"},
        {"combo text",
         [](QWidget *p) { return Tagged(SizeCombo(p), "Opt"); },
         "Autosize Data",
         {},
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex() == 1; },
         "Autosize Data"},
        // Nothing selected stores nothing: the unknown value survives.
        {"combo unknown",
         [](QWidget *p) { return Tagged(SizeCombo(p), "Opt"); },
         "Zigzag",
         {},
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex() == -1; },
         "Zigzag"},
        {"colour name",
         [](QWidget *p) { return Tagged(new TOptionColorBox(p), "Opt"); },
         "clMaroon",
         {},
         [](QWidget *w) {
             return static_cast<TOptionColorBox *>(w)->Selected() == QColor(0x80, 0, 0);
         },
         "clMaroon"},
        {"colour hex",
         [](QWidget *p) { return Tagged(new TOptionColorBox(p), "Opt"); },
         "$00563412",
         {},
         [](QWidget *w) {
             // The hex form holds blue, green and red from high to low, so $00563412 is blue 56,
             // green 34 and red 12.
             return static_cast<TOptionColorBox *>(w)->Selected() == QColor(0x12, 0x34, 0x56);
         },
         "$00563412"},
        {"colour decimal becomes its name",
         [](QWidget *p) { return Tagged(new TOptionColorBox(p), "Opt"); },
         "255",
         {},
         [](QWidget *w) {
             // Decimal 255 fills only the lowest byte, which is red. Storing writes the name
             // clRed, so this option counts as modified although nobody touched the control.
             return static_cast<TOptionColorBox *>(w)->Selected() == QColor(Qt::red);
         },
         "clRed"},
        {"font text",
         [](QWidget *p) { return Tagged(new TOptionFontEdit(p), "Opt"); },
         "Arial,10,[fsBold],clWindowText,0",
         {},
         [](QWidget *w) {
             return static_cast<TOptionFontEdit *>(w)->FontText() ==
                    "Arial,10,[fsBold],clWindowText,0";
         },
         "Arial,10,[fsBold],clWindowText,0"},
        {"spin", [](QWidget *p) { return Tagged(new QSpinBox(p), "Opt"); }, "12", "7",
         [](QWidget *w) { return static_cast<QSpinBox *>(w)->value() == 12; }, "12"},
        // A value the spin box cannot read loads the default instead of refusing to open.
        {"spin bad value", [](QWidget *p) { return Tagged(new QSpinBox(p), "Opt"); }, "abc", "7",
         [](QWidget *w) { return static_cast<QSpinBox *>(w)->value() == 7; }, "7"},
        {"check",
         [](QWidget *p) { return Tagged(new QCheckBox(p), "Opt"); },
         "1",
         {},
         [](QWidget *w) { return static_cast<QCheckBox *>(w)->isChecked(); },
         "1"},
        {"memo",
         [](QWidget *p) { return Tagged(new QPlainTextEdit(p), "Opt"); },
         R"("SQL Files (*.sql)|*.sql",b)",
         {},
         [](QWidget *w) {
             // The option is a comma-separated list and the memo shows one item per line. The
             // first item is quoted in the option, and the quotes must be back after the store.
             return static_cast<QPlainTextEdit *>(w)->toPlainText() == "SQL Files (*.sql)|*.sql\nb";
         },
         R"("SQL Files (*.sql)|*.sql",b)"},
        {"radio",
         [](QWidget *p) {
             // The option holds the index of the chosen button, so "2" is the third one, "c".
             return Tagged(new TOptionRadioGroup("R", {"a", "b", "c"}, p), "Opt");
         },
         "2",
         {},
         [](QWidget *w) { return static_cast<TOptionRadioGroup *>(w)->ItemIndex() == 2; },
         "2"},
        {"edit",
         [](QWidget *p) { return Tagged(new QLineEdit(p), "Opt"); },
         "x y",
         {},
         [](QWidget *w) { return static_cast<QLineEdit *>(w)->text() == "x y"; },
         "x y"},
    };
    for (const TBindCase &c : cases) {
        SCOPED_TRACE(c.label);
        TFixtureOptions o;
        o.Add("Opt", c.stored, c.defaultValue);
        // A fresh form and handler for each case let every control use the same name "Opt".
        QWidget form;
        QWidget *w = c.make(&form);
        // The empty third argument means that nobody listens for skipped controls.
        TOptionBinder::Load(form, o, {});
        EXPECT_TRUE(c.loaded(w));
        TOptionBinder::Store(form, o, {});
        EXPECT_EQ(o.GetOption("Opt"), c.storedBack);
        // The flag must be set exactly when the text changed. In this table that is "abc" becoming
        // "7" and "255" becoming "clRed"; the other rows store their old text and must stay
        // unmodified.
        EXPECT_EQ(o.GetOptionModifiedFlag("Opt"), c.storedBack != c.stored);
    }
}

TEST(OptionBinderTest, StoredFormFollowsWhatWasStoredBefore)
{
    // A changed combo keeps the option's form: an index stays an index, a text a text.
    TFixtureOptions o;
    o.Add("AsIndex", "0");
    o.Add("AsText", "No Autosize");
    QWidget form;
    auto *a = static_cast<QComboBox *>(Tagged(SizeCombo(&form), "AsIndex"));
    auto *b = static_cast<QComboBox *>(Tagged(SizeCombo(&form), "AsText"));
    TOptionBinder::Load(form, o, {});
    // Both combos move from index 0 to index 2, yet one option becomes "2" and the other the
    // item's text, because the form of the earlier value decides.
    a->setCurrentIndex(2);
    b->setCurrentIndex(2);
    TOptionBinder::Store(form, o, {});
    EXPECT_EQ(o.GetOption("AsIndex"), "2");
    EXPECT_EQ(o.GetOption("AsText"), "Autosize Data and Titles");
}

TEST(OptionBinderTest, UnknownClassIsReportedAndTheRestGoesOn)
{
    TFixtureOptions o;
    o.Add("Shown", "1");
    o.Add("Label", "x");
    QWidget form;
    // The option exists and the control is tagged, so its class is the only reason to skip it.
    Tagged(new QLabel(&form), "Label");
    auto *check = static_cast<QCheckBox *>(Tagged(new QCheckBox(&form), "Shown"));
    QStringList skipped;
    TOptionBinder::Load(form, o, [&](const QString &m) { skipped << m; });
    EXPECT_TRUE(check->isChecked());
    // Changed after the load, so the "0" below proves that Store still reached the check box.
    check->setChecked(false);
    TOptionBinder::Store(form, o, [&](const QString &m) { skipped << m; });
    EXPECT_EQ(o.GetOption("Shown"), "0");
    // One message comes from Load and one from Store, as each pass reports the label for itself.
    EXPECT_EQ(skipped, QStringList({"Skipping component Label Type: QLabel",
                                    "Skipping component Label Type: QLabel"}));
}

TEST(OptionBinderTest, UntaggedControlsAndMissingOptions)
{
    TFixtureOptions o;
    QWidget form;
    auto *free = new QLineEdit(&form);
    free->setObjectName("NotAnOption"); // no Tag: left alone
    TOptionBinder::Load(form, o, {});
    // Once tagged, a control must name an existing option. Load throws for this one, whereas the
    // untagged edit above, also without an option, passed.
    Tagged(new QLineEdit(&form), "Missing");
    EXPECT_THROW(TOptionBinder::Load(form, o, {}), EOptionError);
}

class OptionsDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        // Stored settings go before SetupOptions runs, so that values saved by an earlier test
        // cannot take the place of the defaults.
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        // The handler outlives the test, so a page name left by an earlier one would decide which
        // page opens.
        GetOptionHandler()->CurrentPageName.clear();
    }
    TScriptedDialogProvider dialogs;
    // Declared after dialogs on purpose: members are destroyed in reverse order, so the scope ends
    // while the provider it refers to still exists.
    TDialogProviderScope scope{dialogs};
};

TEST_F(OptionsDialogTest, EveryBoundControlIsACatalogueOption)
{
    TOptionsDlgEx dlg;
    const QStringList names = TOptionBinder::BoundNames(dlg);
    // Without a lower bound the loop would also pass if no control were found at all.
    EXPECT_GT(names.size(), 60);
    for (const QString &n : names)
        EXPECT_TRUE(GetOptionHandler()->Exists(n)) << n.toStdString();
}

TEST_F(OptionsDialogTest, OkWithoutChangesModifiesNothing)
{
    // Every default has the form its control writes back, so applying after an unchanged
    // dialog skips the favourites, formats and recent files.
    TOptionHandler &o = *GetOptionHandler();
    // Cleared before the dialog is filled, so a flag found set afterwards can only come from the
    // round trip below.
    o.ClearAllModifiedFlags();
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    dlg.SetOptionListFromInterface();
    for (const QString &n : o.OptionNames())
        EXPECT_FALSE(o.GetOptionModifiedFlag(n))
            << n.toStdString() << " = " << o.GetOption(n).toStdString();
    EXPECT_EQ(dialogs.Messages().size(), 0);
}

TEST_F(OptionsDialogTest, CurrentPageReopensByCaptionOrName)
{
    TOptionHandler &o = *GetOptionHandler();
    // Each pair holds the page asked for and the page expected. A caption or a name will do, in
    // any case as "advanced options" shows, and an empty text opens General.
    for (const auto &[asked, page] :
         {std::pair{"SQLBuilder", "SQLBuilder"},
          std::pair{"Syntax Highlighting", "SyntaxHighlighting"},
          std::pair{"FileFilters", "FileFilters"}, std::pair{"advanced options", "Advanced"},
          std::pair{"", "General"}}) {
        SCOPED_TRACE(asked);
        o.CurrentPageName = QLatin1String(asked);
        TOptionsDlgEx dlg;
        dlg.OptionHandler = &o;
        dlg.SetInterfaceFromOptionList();
        EXPECT_EQ(dlg.CurrentPage(), QLatin1String(page));
        dlg.SetOptionListFromInterface();
        // The page's name is stored even where a caption was asked for: "Syntax Highlighting"
        // comes back as "SyntaxHighlighting".
        EXPECT_EQ(o.CurrentPageName, QLatin1String(page));
    }
}

TEST_F(OptionsDialogTest, InvalidDateFormatKeepsTheDialogOpen)
{
    TOptionHandler &o = *GetOptionHandler();
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    // The dialog must be on screen, or the visibility checks after done would prove nothing.
    dlg.show();
    auto *date = dlg.findChild<QLineEdit *>("DefaultDataDateFormat");
    // The quote is opened and not closed, which makes the format invalid.
    date->setText("dd/mm/'yyyy");
    dlg.done(QDialog::Accepted);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({"Invalid date format"}));
    // The dialog also turns to the page holding the rejected edit, so that the user sees what to
    // correct.
    EXPECT_EQ(dlg.CurrentPage(), "DataGrid");
    date->setText("dd.mm.yyyy");
    // The same call as before now closes the dialog, so the refusal left nothing behind that
    // blocks a second try.
    dlg.done(QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NE(dlg.DateSample(), "Invalid date format");
}

TEST_F(OptionsDialogTest, OkTidiesTheEditsBeforeStoring)
{
    TOptionHandler &o = *GetOptionHandler();
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    dlg.show();
    const std::vector<std::pair<const char *, QString>> typed = {
        {"FavoritesFilters", "*.sql; *.txt"},
        {"WorkspaceExtension", ".hwf2"},
        {"TypingPopupDelay", "soon"},
        {"DefaultScriptDir", "/tmp/scripts"},
    };
    // The names must match the dialog's object names exactly, since findChild returns null for an
    // unknown name and the result is used at once.
    for (const auto &[name, text] : typed)
        dlg.findChild<QLineEdit *>(name)->setText(text);
    // Accepting comes before the store, in the order the dialog is used; the expectations below
    // are on the option texts after both.
    dlg.done(QDialog::Accepted);
    dlg.SetOptionListFromInterface();
    EXPECT_EQ(o.GetOption("FavoritesFilters"), "SQL,TXT");
    EXPECT_EQ(o.GetOption("WorkspaceExtension"), "HWF2");
    // "soon" is not a number, so the fallback 250 is stored in its place.
    EXPECT_EQ(o.GetOption("TypingPopupDelay"), "250");
    // The folder gains a closing slash.
    EXPECT_EQ(o.GetOption("DefaultScriptDir"), "/tmp/scripts/");
}

TEST_F(OptionsDialogTest, SyntaxSamplesFollowColourAndStyle)
{
    TOptionHandler &o = *GetOptionHandler();
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    auto *sample = dlg.findChild<QLabel *>("CommentSample");
    // Green and italic are the catalogue's defaults for comments, so this also shows that loading
    // the dialog paints the sample.
    EXPECT_TRUE(sample->styleSheet().contains("color: #008000"));
    EXPECT_TRUE(sample->styleSheet().contains("font-style: italic"));
    dlg.findChild<TOptionColorBox *>("SHCommentColor")->SetSelected(QColor(Qt::red));
    // Index 1 is bold. It replaces the italic style and does not add to it, hence the check for a
    // normal font style below.
    dlg.findChild<QComboBox *>("CommentStyle")->setCurrentIndex(1);
    EXPECT_TRUE(sample->styleSheet().contains("color: #ff0000"));
    EXPECT_TRUE(sample->styleSheet().contains("font-weight: bold"));
    EXPECT_TRUE(sample->styleSheet().contains("font-style: normal"));
}

TEST_F(OptionsDialogTest, RestoreAllDefaultsAsksFirst)
{
    TOptionHandler &o = *GetOptionHandler();
    // Differs from the default 2, so that a restore can be told from no change.
    o.SetOption("TabSize", "9");
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    auto *restore = dlg.findChild<QPushButton *>("RestoreDefaultsButton");
    // The answer is queued first because click runs the handler at once and the question is asked
    // inside it.
    dialogs.AnswerMessage(mrNo);
    restore->click();
    EXPECT_EQ(dlg.findChild<QSpinBox *>("TabSize")->value(), 9);
    dialogs.AnswerMessage(mrYes);
    restore->click();
    EXPECT_EQ(dlg.findChild<QSpinBox *>("TabSize")->value(), 2);
    // The option itself is reset as well, without a call to SetOptionListFromInterface.
    EXPECT_EQ(o.GetOption("TabSize"), "2");
}

TEST_F(OptionsDialogTest, KeywordEditorDropsEmptyAndBareMinusLines)
{
    TOptionHandler &o = *GetOptionHandler();
    o.SetOption("AddedKeywords", "MERGE");
    TOptionsDlgEx dlg;
    dlg.OptionHandler = &o;
    dlg.SetInterfaceFromOptionList();
    // Runs in place of the user while the keyword editor is open, and its return value becomes the
    // editor's result. It has to be queued before the click.
    dialogs.AnswerModal([](QDialog &d) {
        auto *memo = d.findChild<QPlainTextEdit *>("WordListMemo");
        EXPECT_EQ(memo->toPlainText(), "MERGE");
        // Of the five lines the empty one and the lone minus are dropped, while "-SELECT" keeps
        // its minus, leaving three words.
        memo->setPlainText("MERGE\n\n-\n-SELECT\nUPSERT");
        return int(QDialog::Accepted);
    });
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == "Edit Keywords")
            b->click();
    dlg.SetOptionListFromInterface();
    EXPECT_EQ(o.GetOption("AddedKeywords"), "MERGE,-SELECT,UPSERT");
}

TEST_F(OptionsDialogTest, FilterTestShowsTheMemoAsTheOpenDialogsFiltersAndKeepsNothing)
{
    GetOptionHandler()->CurrentPageName = "File Filters";
    TOptionsDlgEx dlg;
    dlg.OptionHandler = GetOptionHandler();
    dlg.SetInterfaceFromOptionList();
    auto *memo = dlg.findChild<QPlainTextEdit *>("FileFilterList");
    // Leading spaces, mixed line ends and blank lines at the end are there to be tidied: exactly
    // three filters must reach the file dialog.
    memo->setPlainText("  SQL Files (*.sql)|*.sql\r\nScripts|*.sql;*.ddl\nAll Files (*.*)|*.*\n\n");
    // The spinner counts filters from 1, so 2 means "Scripts", and the request below carries the
    // same number.
    dlg.findChild<QSpinBox *>("FilterDefaultSpinner")->setValue(2);
    dlg.findChild<QLineEdit *>("FilterFileExtension")->setText("DDL");
    QTemporaryDir elsewhere;
    // The answer differs from the current state in both folder and filter number, so any use of it
    // would show in the checks at the end.
    TFileDialogResult picked;
    picked.accepted = true;
    picked.files = {elsewhere.filePath("x.sql")};
    picked.filterIndex = 3;
    dialogs.AnswerFile(picked);
    // Read before the click, to compare with the folder afterwards.
    const QString folder = QDir::currentPath();
    dlg.show();
    SaveWindowShot(dlg, "options-file-filters.png");
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == "Test")
            b->click();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    const TFileDialogRequest &r = dialogs.FileDialogs().first();
    EXPECT_EQ(r.kind, TFileDialogRequest::Open);
    using Pair = QPair<QString, QString>;
    EXPECT_EQ(r.filters,
              (QList<Pair>{Pair("SQL Files (*.sql)", "*.sql"), Pair("Scripts", "*.sql;*.ddl"),
                           Pair("All Files (*.*)", "*.*")}));
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.defaultExtension, "DDL");
    // The pick is ignored: the folder, the memo and the spinner stay as they were.
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(dlg.findChild<QSpinBox *>("FilterDefaultSpinner")->value(), 2);
    EXPECT_TRUE(memo->toPlainText().startsWith("  SQL Files"));
}

TEST_F(OptionsDialogTest, WheelOverAPageScrollsItAndLeavesItsControlsAlone)
{
    TOptionsDlgEx dlg;
    dlg.OptionHandler = GetOptionHandler();
    dlg.SetInterfaceFromOptionList();
    // Small enough for the page to overflow, so there is something to scroll.
    dlg.resize(520, 220);
    dlg.show();
    auto *page = dlg.findChild<QScrollArea *>("General");
    QScrollBar *bar = page->verticalScrollBar();
    // The table expects positions up to 240, so a shorter range would clamp them.
    ASSERT_GE(bar->maximum(), 240) << "the page must be taller than the dialog";
    auto *spin = dlg.findChild<QSpinBox *>("StartupTabs");
    auto *combo = dlg.findChild<QComboBox *>("TabStyle");
    const int spinValue = spin->value();
    const int comboIndex = combo->currentIndex();
    // Sends one wheel event to the middle of the widget and returns whether it was accepted. A
    // negative delta turns down, and 120 is one notch.
    auto turn = [](QWidget *w, int delta) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    struct Case
    {
        const char *what;
        QWidget *target;
        bool focused;
        int delta;
        // The position after this row, counted from where the row before left the bar: 120, 240,
        // 120, 0 and 0. The rows therefore cannot be reordered.
        int barAfter;
    };
    const Case cases[] = {
        {"spin box, not focused, down", spin, false, -120, 120},
        {"combo box, not focused, down", combo, false, -120, 240},
        {"spin box with the focus, up", spin, true, 120, 120},
        {"combo box with the focus, closed, up", combo, true, 120, 0},
        {"combo box, up past the top", combo, false, 120, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A false flag only skips this call and does not take the focus away, so the last row runs
        // after the combo box was given it.
        if (c.focused)
            c.target->setFocus();
        // The event must be accepted even at the top, where the bar cannot move.
        EXPECT_TRUE(turn(c.target, c.delta));
        EXPECT_EQ(bar->value(), std::min(c.barAfter, bar->maximum()));
        EXPECT_EQ(spin->value(), spinValue);
        EXPECT_EQ(combo->currentIndex(), comboIndex);
    }
    // A dropped-down list keeps the wheel: the page does not move under it.
    combo->setFocus();
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    // A position away from both ends, so a move in either direction would be noticed.
    bar->setValue(60);
    turn(combo->view()->viewport(), -120);
    turn(combo, -120);
    EXPECT_EQ(bar->value(), 60);
    combo->hidePopup();
}

} // namespace
