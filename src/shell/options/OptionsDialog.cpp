/*
 * Builds the options dialog in code and moves option values between its controls and
 * OptionHandler, which is used without a null check and so must be set before loading or storing.
 * Controls are tied together by object name: BuildPages names them, and the samples, enabling and
 * exit checks look them up by those names. SetInterfaceFromOptionList fills the controls, and
 * later edits stay there until SetOptionListFromInterface stores them. Accepting first tidies the
 * edits and checks the date and time formats, which can keep the dialog open; the save-as-defaults
 * button also stores and saves the options.
 */
#include "OptionsDialog.h"

#include "OptionBinder.h"
#include "OptionColorBox.h"
#include "OptionFolderEdit.h"
#include "OptionFontEdit.h"
#include "OptionRadioGroup.h"
#include "OptionTexts.h"
#include "OptionsPageWheel.h"
#include "WordListEditor.h"

#include "foundation/CommaText.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/FileDialogRoutines.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "resultgrid/gridmgr/DateTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is fixed: UpdateSyntaxSamples reads the chosen index, taking 1 as bold, 2 as italic
// and 3 as both.
const QStringList kFontStyles = {QStringLiteral("Normal"), QStringLiteral("Bold"),
                                 QStringLiteral("Italic"), QStringLiteral("Bold Italic")};

// Adds bound controls to one group of a page.
class TGroupBuilder
{
public:
    // The page must already have a layout, and its groups stack in the order their builders are
    // constructed. The builder itself is short-lived: Qt parentage hands the box and its controls
    // to the page, so they outlive it.
    TGroupBuilder(QWidget *page, const QString &title)
        : FBox(new QGroupBox(title, page)), FForm(new QFormLayout(FBox))
    {
        page->layout()->addWidget(FBox);
    }
    // The object name is the key for later findChild calls. The Tag marks a control as bound, so
    // the loops over line edits can pass over untagged ones, such as the inner edit that a spin
    // box owns.
    template <class W> W *Bind(W *w, const QString &name)
    {
        w->setObjectName(name);
        w->setProperty("Tag", 1);
        return w;
    }
    QCheckBox *Check(const QString &name, const QString &caption)
    {
        auto *w = Bind(new QCheckBox(caption, FBox), name);
        FForm->addRow(w);
        return w;
    }
    QSpinBox *Spin(const QString &name, const QString &caption, int lo, int hi, int step = 1)
    {
        auto *w = Bind(new QSpinBox(FBox), name);
        w->setRange(lo, hi);
        w->setSingleStep(step);
        FForm->addRow(caption, w);
        return w;
    }
    // The field stays in the form with its name and Tag, so a lookup by name still finds it.
    void HideRow(QWidget *field) { FForm->setRowVisible(field, false); }
    QComboBox *Combo(const QString &name, const QString &caption, const QStringList &items)
    {
        auto *w = Bind(new QComboBox(FBox), name);
        w->addItems(items);
        FForm->addRow(caption, w);
        return w;
    }
    QLineEdit *Edit(const QString &name, const QString &caption)
    {
        auto *w = Bind(new QLineEdit(FBox), name);
        FForm->addRow(caption, w);
        return w;
    }
    TOptionFolderEdit *Folder(const QString &name, const QString &caption)
    {
        auto *w = Bind(new TOptionFolderEdit(FBox), name);
        FForm->addRow(caption, w);
        return w;
    }
    TOptionFontEdit *Font(const QString &name, const QString &caption)
    {
        auto *w = Bind(new TOptionFontEdit(FBox), name);
        FForm->addRow(caption, w);
        return w;
    }
    TOptionColorBox *Colour(const QString &name, const QString &caption)
    {
        auto *w = Bind(new TOptionColorBox(FBox), name);
        FForm->addRow(caption, w);
        return w;
    }
    QPlainTextEdit *Memo(const QString &name, const QString &caption)
    {
        auto *w = Bind(new QPlainTextEdit(FBox), name);
        w->setLineWrapMode(QPlainTextEdit::NoWrap);
        w->setMaximumHeight(90);
        FForm->addRow(caption, w);
        return w;
    }
    // The caption becomes the group box's title, so the row is added without a label of its own.
    TOptionRadioGroup *Radio(const QString &name, const QString &caption, const QStringList &items)
    {
        auto *w = Bind(new TOptionRadioGroup(caption, items, FBox), name);
        FForm->addRow(w);
        return w;
    }
    // A label only shows output, so it gets a name for lookup but no Tag.
    QLabel *Label(const QString &name, const QString &caption)
    {
        auto *w = new QLabel(FBox);
        w->setObjectName(name);
        FForm->addRow(caption, w);
        return w;
    }
    // The button gets no object name; callers connect its signal through the returned pointer.
    QPushButton *Button(const QString &caption)
    {
        auto *w = new QPushButton(caption, FBox);
        FForm->addRow(w);
        return w;
    }
    QGroupBox *Box() const { return FBox; }

private:
    QGroupBox *FBox;
    QFormLayout *FForm;
};

// The page text must equal the object name BuildPages gives to a scroll area, because that is how
// a topic finds its page. A child is placed below the nearest top-level topic before it.
struct TTopic
{
    const char *caption;
    const char *page;
    bool child;
};
// The order here is the order in the tree, and the first entry is the page shown at the start. A
// child with no top-level entry before it would itself become top-level. Caption and page name may
// differ: "Advanced Options" opens "Advanced".
constexpr TTopic kTopics[] = {
    {"General", "General", false},
    {"Editor", "Editor", false},
    {"Syntax Highlighting", "SyntaxHighlighting", true},
    {"DataGrid", "DataGrid", false},
    {"SQLBuilder", "SQLBuilder", false},
    {"Menus", "Menus", false},
    {"File Filters", "FileFilters", false},
    {"Advanced Options", "Advanced", false},
};

} // namespace

TOptionsDlgEx::TOptionsDlgEx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsDlgEx"));
    setWindowTitle(QStringLiteral("Options"));
    TopicsTreeView = new QTreeWidget(this);
    TopicsTreeView->setObjectName(QStringLiteral("TopicsTreeView"));
    TopicsTreeView->setHeaderHidden(true);
    TopicsTreeView->setRootIsDecorated(false);
    TopicsTreeView->setItemsExpandable(false);
    TopicsTreeView->setMaximumWidth(170);
    OptionsPageControl = new QStackedWidget(this);
    OptionsPageControl->setObjectName(QStringLiteral("OptionsPageControl"));

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    // In a button text "&&" draws one ampersand and a single "&" marks the shortcut letter, so
    // this reads "Ok & Save as Defaults" with S as the shortcut.
    auto *okSave = new QPushButton(QStringLiteral("Ok && &Save as Defaults"), this);
    okSave->setObjectName(QStringLiteral("OKDefaultsButton"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(okSave, &QPushButton::clicked, this, &TOptionsDlgEx::OKDefaultsButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    body->addWidget(TopicsTreeView);
    body->addWidget(OptionsPageControl, 1);
    main->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(okSave);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    // The layouts must be complete by now, because BuildPages puts one more button into the button
    // row and finds that row by its position in the main layout.
    BuildPages();
    // The stack is empty until BuildPages has run, so this loop has to follow it. The cast passes
    // over a page that is not a scroll area.
    for (int i = 0; i < OptionsPageControl->count(); ++i)
        if (auto *page = qobject_cast<QScrollArea *>(OptionsPageControl->widget(i)))
            new TOptionsPageWheel(page);
    FillTopicsTree();
    // Connected after the tree is filled, so clearing it and choosing its first item do not reach
    // this handler. From here on, both the user's and the program's changes of topic switch the
    // page.
    connect(TopicsTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { ShowTopicPage(item); });
    resize(720, 560);
}

// Creates the pages first and connects the shared handlers last, since findChildren and findChild
// see only the controls that exist when they are called. A control added after those loops would
// get no exit check and no sample refresh.
void TOptionsDlgEx::BuildPages()
{
    // The scroll area carries the page name and goes into the stack, but the inner widget is
    // returned, because that is where the group builders add their boxes. The vertical layout
    // installs itself on that widget, which TGroupBuilder relies on.
    auto newPage = [this](const char *name) {
        auto *scroll = new QScrollArea(OptionsPageControl);
        scroll->setObjectName(QLatin1String(name));
        scroll->setWidgetResizable(true);
        auto *page = new QWidget(scroll);
        new QVBoxLayout(page);
        scroll->setWidget(page);
        OptionsPageControl->addWidget(scroll);
        return page;
    };
    // The stretch takes up spare height so that the groups stay at the top. It has to follow the
    // last group of a page, as a group added later would land below it. The cast holds because
    // newPage gives each page a QVBoxLayout.
    auto finish = [](QWidget *page) { static_cast<QVBoxLayout *>(page->layout())->addStretch(); };

    QWidget *p = newPage("General");
    {
        TGroupBuilder g(p, QStringLiteral("Tabs"));
        g.Spin(QStringLiteral("StartupTabs"), QStringLiteral("Tabs at start-up:"), 0, 30);
        // TabShapeFromStyle compares the first and last of these texts letter for letter, so a
        // reworded item needs the same change there; a text it does not know gives round corners.
        g.Combo(QStringLiteral("TabStyle"), QStringLiteral("Tab style:"),
                {QStringLiteral("Notched Right Side"), QStringLiteral("Rounded sides"),
                 QStringLiteral("Slanted sides")});
        g.Check(QStringLiteral("ShowTabsStacked"), QStringLiteral("Show all tabs (no scrolling)"));
        g.Check(QStringLiteral("TabsOnTop"), QStringLiteral("Tabs on top"));
        g.Check(QStringLiteral("InsertNewTabs"),
                QStringLiteral("Insert new tabs after the current one"));
        g.Check(QStringLiteral("TabViewSideBySide"),
                QStringLiteral("Editor and results side by side"));
        g.Check(QStringLiteral("ShowTabIcons"), QStringLiteral("Show tab icons"));
        TGroupBuilder s(p, QStringLiteral("Script && General"));
        s.Check(QStringLiteral("ScanForVarsDefault"),
                QStringLiteral("Scan for variables by default"));
        s.Check(QStringLiteral("PromptForBindVars"), QStringLiteral("Prompt for bind variables"));
        s.Folder(QStringLiteral("DefaultSpoolDir"), QStringLiteral("Default spool folder:"));
        s.Folder(QStringLiteral("DefaultScriptDir"), QStringLiteral("Default script folder:"));
        s.Combo(QStringLiteral("DisconnectTransactionAction"),
                QStringLiteral("Open transaction at disconnect:"),
                {QStringLiteral("Ask"), QStringLiteral("Commit"), QStringLiteral("Rollback")});
    }
    finish(p);

    p = newPage("Editor");
    {
        TGroupBuilder g(p, QStringLiteral("SQL Editor Settings"));
        // The editor font asks for the fixed-pitch replacement when its face is not installed; the
        // grid font on the DataGrid page leaves that flag off.
        g.Font(QStringLiteral("EditorFont2"), QStringLiteral("Editor font:"))->SetMonospace(true);
        g.Spin(QStringLiteral("EditorPercent"), QStringLiteral("Editor height (%):"), 20, 80, 5);
        g.Spin(QStringLiteral("TabSize"), QStringLiteral("Tab size:"), 1, 20);
        g.Check(QStringLiteral("UseSpaces"), QStringLiteral("Use spaces for tabs"));
        g.Check(QStringLiteral("ScanOnOpen"),
                QStringLiteral("Replace tab characters when opening files"));
        TGroupBuilder b(p, QStringLiteral("Editor Behavior"));
        b.Check(QStringLiteral("AllowCursorPastEOL"),
                QStringLiteral("Allow cursor past end of line"));
        b.Check(QStringLiteral("AutoIndent"), QStringLiteral("Auto indent"));
        b.Check(QStringLiteral("EnhancedHomeKey"), QStringLiteral("Enhanced Home key"));
        b.Check(QStringLiteral("AllowTextDragging"), QStringLiteral("Allow text dragging"));
        TGroupBuilder v(p, QStringLiteral("Editor View Options"));
        v.Check(QStringLiteral("ShowLineNumbers"), QStringLiteral("Show line numbers"));
        v.Check(QStringLiteral("ShowSpecialChars"), QStringLiteral("Show special characters"));
        v.Check(QStringLiteral("ShowBookmarks"), QStringLiteral("Show bookmarks"));
        v.Check(QStringLiteral("ShowChangeTracker"), QStringLiteral("Show change tracker"));
        TGroupBuilder t(p, QStringLiteral("Typing Popup Options"));
        t.Check(QStringLiteral("UseTypingPopup"), QStringLiteral("Use typing pop-up"));
        // This is free text, not a spin box, so RunExitCheck has to put 250 in place of anything
        // that is not a whole number.
        t.Edit(QStringLiteral("TypingPopupDelay"), QStringLiteral("Delay (milliseconds):"));
    }
    finish(p);

    p = newPage("SyntaxHighlighting");
    {
        TGroupBuilder g(p, QStringLiteral("Syntax Highlighting Settings"));
        g.Check(QStringLiteral("UseSyntaxHighlighting"), QStringLiteral("Use syntax highlighting"));
        g.Check(QStringLiteral("BraceHighlighting"), QStringLiteral("Brace highlighting"));
        g.Combo(QStringLiteral("KeyWordStyle"), QStringLiteral("Keyword style:"), kFontStyles);
        g.Combo(QStringLiteral("CommentStyle"), QStringLiteral("Comment style:"), kFontStyles);
        g.Combo(QStringLiteral("StringStyle"), QStringLiteral("String style:"), kFontStyles);
        g.Colour(QStringLiteral("SHKeyWordColor"), QStringLiteral("Keywords:"));
        g.Colour(QStringLiteral("SHCommentColor"), QStringLiteral("Comments:"));
        g.Colour(QStringLiteral("SHStringColor"), QStringLiteral("Strings:"));
        g.Colour(QStringLiteral("DarkKeywordsColor"), QStringLiteral("Keywords (dark):"));
        g.Colour(QStringLiteral("DarkCommentsColor"), QStringLiteral("Comments (dark):"));
        g.Colour(QStringLiteral("DarkStringsColor"), QStringLiteral("Strings (dark):"));
        g.Colour(QStringLiteral("BraceFGColor"), QStringLiteral("Brace colour:"));
        connect(g.Button(QStringLiteral("Edit Keywords")), &QPushButton::clicked, this,
                &TOptionsDlgEx::EditKeywordsButtonClick);
        TGroupBuilder s(p, QStringLiteral("Samples"));
        // These labels start empty. UpdateSyntaxSamples looks up each of the six by name and uses
        // the result without a null check, so a name changed here must change there too.
        for (const char *n : {"KeyWordSample", "DarkKeywordSample", "CommentSample",
                              "DarkCommentSample", "StringSample", "DarkStringSample"})
            s.Label(QLatin1String(n), QString());
    }
    finish(p);

    p = newPage("DataGrid");
    {
        TGroupBuilder g(p, QStringLiteral("DataGrid Settings"));
        g.Font(QStringLiteral("SpreadFont2"), QStringLiteral("Grid font:"));
        g.Combo(QStringLiteral("AutoSize"), QStringLiteral("Column sizing:"),
                {QStringLiteral("No Autosize"), QStringLiteral("Autosize Data"),
                 QStringLiteral("Autosize Data and Titles"),
                 QStringLiteral("Autosize Titles Only")});
        g.Edit(QStringLiteral("NullText"), QStringLiteral("Null text:"));
        g.Check(QStringLiteral("ClearSpreadOnScript"),
                QStringLiteral("Clear the grid when a script runs"));
        g.Check(QStringLiteral("AutoAlign"), QStringLiteral("Align numbers right"));
        g.Check(QStringLiteral("ShowSortButtons"), QStringLiteral("Show sort buttons"));
        g.Check(QStringLiteral("ShowCellEllipses"), QStringLiteral("Show cell ellipses"));
        g.Check(QStringLiteral("DatagridRetainData"), QStringLiteral("Retain data"));
        g.Check(QStringLiteral("FetchBlobs"), QStringLiteral("Fetch blobs"));
        TGroupBuilder d(p, QStringLiteral("Date && Time Formats (Leave blank to use defaults)"));
        d.Edit(QStringLiteral("DefaultDataDateFormat"), QStringLiteral("Date format:"))
            ->setToolTip(QStringLiteral(
                "Use these format specifiers to make a complete date format string. Day: d, dd, "
                "ddd, dddd; month: m, mm, mmm, mmmm; year: yy, yyyy. For 15 March 1967: "
                "mm/dd/yyyy, dd/mm/yyyy, dd-mmm-yyyy. Empty: the regional settings."));
        // The pointer is kept as a member because UpdateDateTimeSamples writes this label and
        // DateSample reads it back.
        GridDateSample = d.Label(QStringLiteral("GridDateSample"), QStringLiteral("Sample:"));
        d.Edit(QStringLiteral("DefaultDataTimeFormat"), QStringLiteral("Time format:"))
            ->setToolTip(QStringLiteral(
                "Use these format specifiers to make a complete time format string. h, hh, n, "
                "nn, s, ss, am/pm, a/p; for example hh:nn:ss or hh:nn am/pm. Empty: the "
                "regional settings."));
        GridTimeSample = d.Label(QStringLiteral("GridTimeSample"), QStringLiteral("Sample:"));
        TGroupBuilder c(p, QStringLiteral("Cell Detail Window"));
        c.Check(QStringLiteral("ShowURLsInBrowser"), QStringLiteral("Open URLs in the browser"));
    }
    finish(p);

    p = newPage("SQLBuilder");
    {
        TGroupBuilder g(p, QStringLiteral("SQLBuilder Settings"));
        g.Check(QStringLiteral("SmartFormatPastes"), QStringLiteral("Smart format pastes"));
        g.Check(QStringLiteral("MoveFocusOnPaste"), QStringLiteral("Move focus on paste"));
        g.Check(QStringLiteral("RememberSQLBuilderOpen"), QStringLiteral("Remember open state"));
        QComboBox *info =
            g.Combo(QStringLiteral("ColumnInfo"), QStringLiteral("Column info:"),
                    {QStringLiteral("Columns Only"), QStringLiteral("Cols & Primary Key"),
                     QStringLiteral("Cols, PK & Indexes")});
        // Not offered: the row goes, caption and all.
        g.HideRow(info);
        g.Combo(QStringLiteral("TableCasePastes"), QStringLiteral("Table names:"),
                {QStringLiteral("Uppercase"), QStringLiteral("Lowercase"),
                 QStringLiteral("Unchanged")});
        g.Combo(QStringLiteral("KeywordCasePastes"), QStringLiteral("Keywords:"),
                {QStringLiteral("Uppercase"), QStringLiteral("Lowercase")});
    }
    finish(p);

    p = newPage("Menus");
    {
        TGroupBuilder g(p, QStringLiteral("Favorites Menu"));
        g.Check(QStringLiteral("AllowNonSelect"), QStringLiteral("Allow non-select favourites"));
        g.Check(QStringLiteral("FavAsDefault"),
                QStringLiteral("Favourites folder is the default folder"));
        g.Edit(QStringLiteral("FavoritesFilters"), QStringLiteral("File types:"));
        g.Folder(QStringLiteral("FavoritesRoot"), QStringLiteral("Favourites folder:"));
        TGroupBuilder f(p, QStringLiteral("File Menu"));
        f.Spin(QStringLiteral("MaxMRUFiles"), QStringLiteral("Recent files:"), 4, 100);
    }
    finish(p);

    p = newPage("FileFilters");
    {
        TGroupBuilder g(p, QStringLiteral("Script/SQL Files"));
        g.Memo(QStringLiteral("FileFilterList"), QStringLiteral("Filters:"));
        g.Spin(QStringLiteral("FilterDefaultSpinner"), QStringLiteral("Default filter:"), 1, 10);
        g.Edit(QStringLiteral("FilterFileExtension"), QStringLiteral("Default extension:"));
        connect(g.Button(QStringLiteral("Restore Defaults")), &QPushButton::clicked, this,
                &TOptionsDlgEx::DefaultFiltersButtonClick);
        connect(g.Button(QStringLiteral("Test")), &QPushButton::clicked, this,
                &TOptionsDlgEx::TestFileFilterButtonClick);
        TGroupBuilder w(p, QStringLiteral("Workspace Files"));
        w.Edit(QStringLiteral("WorkspaceExtension"), QStringLiteral("Workspace extension:"));
    }
    finish(p);

    p = newPage("Advanced");
    {
        TGroupBuilder g(p, QStringLiteral("Advanced or Miscellaneous Settings"));
        g.Check(QStringLiteral("SaveWorkspaceLinks"), QStringLiteral("Save workspace links"));
        g.Check(QStringLiteral("WorkspaceSaveFinal"),
                QStringLiteral("Save the workspace when closing"));
        g.Check(QStringLiteral("HideBeforeAfterSQL"), QStringLiteral("Hide before/after SQL"));
        g.Check(QStringLiteral("KeepAlive"), QStringLiteral("Keep the connection alive"));
        g.Check(QStringLiteral("DisableShiftEnterHotkey"), QStringLiteral("Disable Shift+Enter"));
        g.Radio(QStringLiteral("ReadOnlyFileHandling"), QStringLiteral("Read-only files"),
                {QStringLiteral("Allow editing."), QStringLiteral("Don't allow editing."),
                 QStringLiteral("Prompt the user when they try to edit the file.")});
        TGroupBuilder d(p, QStringLiteral("Advanced Data Settings"));
        d.Check(QStringLiteral("ZCacheLobs"), QStringLiteral("Cache LOBs"));
        d.Edit(QStringLiteral("QuerySelectLimit"), QStringLiteral("Row limit of a select:"));
    }
    finish(p);

    {
        auto *restore = new QPushButton(QStringLiteral("Restore All Defaults"), this);
        restore->setObjectName(QStringLiteral("RestoreDefaultsButton"));
        // Item 1 of the main layout is the button row, because the constructor adds the body first
        // and the row second. Position 0 lies before the row's stretch, so this button sits at the
        // left end while the others stay at the right.
        static_cast<QHBoxLayout *>(layout()->itemAt(1)->layout())->insertWidget(0, restore);
        connect(restore, &QPushButton::clicked, this, &TOptionsDlgEx::RestoreDefaultsButtonClick);
    }

    // Exit checks and live enabling.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->property("Tag").toInt() >= 1)
            connect(e, &QLineEdit::editingFinished, this, [this, e] { RunExitCheck(e); });
    // The colour boxes are combo boxes as well, so this one loop covers both colours and styles.
    // Each tagged combo refreshes all the samples, even one that has no bearing on them, which
    // costs little and needs no list of names.
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c->property("Tag").toInt() >= 1)
            connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateSyntaxSamples(); });
    // These are the three boxes UpdateEnabling reads. The toggled signal also fires when the
    // program changes a box, so loading options can call it too.
    for (const char *n : {"UseSyntaxHighlighting", "BraceHighlighting", "UseSpaces"})
        connect(findChild<QCheckBox *>(QLatin1String(n)), &QCheckBox::toggled, this,
                &TOptionsDlgEx::UpdateEnabling);
}

void TOptionsDlgEx::FillTopicsTree()
{
    TopicsTreeView->clear();
    QTreeWidgetItem *parent = nullptr;
    for (const TTopic &t : kTopics) {
        // The parent is the latest top-level item, so "Syntax Highlighting" hangs below "Editor",
        // the entry just before it.
        QTreeWidgetItem *item =
            t.child && parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TopicsTreeView);
        item->setText(0, QLatin1String(t.caption));
        // The page name travels with the item; ShowTopicPage and SelectPageByName read it from
        // this role.
        item->setData(0, Qt::UserRole, QLatin1String(t.page));
        if (!t.child)
            parent = item;
    }
    // The constructor turns off expanding by the user and hides the root decoration, so a child
    // topic left collapsed here could not be opened with the mouse.
    TopicsTreeView->expandAll();
    TopicsTreeView->setCurrentItem(TopicsTreeView->topLevelItem(0));
    // The tree's selection signal is not connected yet during construction, so the page is
    // switched by a direct call.
    ShowTopicPage(TopicsTreeView->topLevelItem(0));
}

// The tree passes null when it has no current item, and the page then stays as it is. It also
// stays when no widget in the stack has the topic's page name.
void TOptionsDlgEx::ShowTopicPage(QTreeWidgetItem *Item)
{
    if (!Item)
        return;
    const QString page = Item->data(0, Qt::UserRole).toString();
    if (QWidget *w = OptionsPageControl->findChild<QWidget *>(page))
        OptionsPageControl->setCurrentWidget(w);
}

// Gives the name of the scroll area, such as "FileFilters", not the caption "File Filters".
// SelectPageByName accepts this form, so the value stored in CurrentPageName can be used to return
// to the page.
QString TOptionsDlgEx::CurrentPage() const
{
    return OptionsPageControl->currentWidget()->objectName();
}

// The topic whose caption or page name equals Name (letter case ignored), in tree order.
void TOptionsDlgEx::SelectPageByName(const QString &Name)
{
    QTreeWidgetItemIterator it(TopicsTreeView);
    for (; *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->text(0).compare(Name, Qt::CaseInsensitive) == 0 ||
            item->data(0, Qt::UserRole).toString().compare(Name, Qt::CaseInsensitive) == 0) {
            TopicsTreeView->setCurrentItem(item);
            // setCurrentItem emits nothing when the item is already current, so the page is also
            // shown directly. When no topic matches, the loop ends and the selection is unchanged.
            ShowTopicPage(item);
            return;
        }
    }
}

// Loads the handler's values into the controls, replacing what the user had entered. The samples
// and the enabled states are derived from the controls, so they are brought up to date after the
// load.
void TOptionsDlgEx::SetInterfaceFromOptionList()
{
    // The added keywords have no control on a page; this list holds them between loading and
    // storing. It is emptied so that a second load, as after restoring the defaults, starts
    // afresh.
    FKeywordList.clear();
    OptionHandler->FillListOption(QStringLiteral("AddedKeywords"), FKeywordList);
    TOptionBinder::Load(*this, *OptionHandler, [this](const QString &m) {
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    });
    // An empty name means no page was remembered, and the current page stays.
    if (!OptionHandler->CurrentPageName.isEmpty())
        SelectPageByName(OptionHandler->CurrentPageName);
    // These calls cannot be left to the signals: a control given the value it already has reports
    // no change, and setText on a format edit does not emit editingFinished.
    UpdateSyntaxSamples();
    UpdateDateTimeSamples();
    UpdateEnabling();
}

// Redraws all six sample labels from the current colour and style choices, without touching the
// handler. It can run in the middle of a load, once for each combo that changes, because all the
// controls it needs were created before the signals were connected.
void TOptionsDlgEx::UpdateSyntaxSamples()
{
    struct TSample
    {
        const char *label, *text, *colour, *style;
        bool dark;
    };
    // Each row names a label, its text, and the colour and style boxes that drive it. The light
    // and dark rows of a pair share one style box but have separate colours, so changing
    // "KeyWordStyle" alters both keyword samples.
    const TSample samples[] = {
        {"KeyWordSample", "SELECT", "SHKeyWordColor", "KeyWordStyle", false},
        {"DarkKeywordSample", "SELECT", "DarkKeywordsColor", "KeyWordStyle", true},
        {"CommentSample", "-- comment", "SHCommentColor", "CommentStyle", false},
        {"DarkCommentSample", "-- comment", "DarkCommentsColor", "CommentStyle", true},
        {"StringSample", "'string'", "SHStringColor", "StringStyle", false},
        {"DarkStringSample", "'string'", "DarkStringsColor", "StringStyle", true},
    };
    for (const TSample &t : samples) {
        auto *label = findChild<QLabel *>(QLatin1String(t.label));
        const QColor c = findChild<TOptionColorBox *>(QLatin1String(t.colour))->Selected();
        // The index follows kFontStyles: 3 gives bold and italic together, while 0, or -1 for no
        // selection, gives normal for both.
        const int style = findChild<QComboBox *>(QLatin1String(t.style))->currentIndex();
        label->setText(QLatin1String(t.text));
        // A box with no valid colour falls back to black text. The dark flag only picks the
        // background the sample is drawn on.
        label->setStyleSheet(
            QStringLiteral("color: %1; background: %2; font-weight: %3; "
                           "font-style: %4; padding: 2px")
                .arg(c.isValid() ? c.name() : QStringLiteral("black"),
                     t.dark ? QStringLiteral("#1e1e1e") : QStringLiteral("white"),
                     (style == 1 || style == 3) ? QStringLiteral("bold") : QStringLiteral("normal"),
                     (style == 2 || style == 3) ? QStringLiteral("italic")
                                                : QStringLiteral("normal")));
    }
}

// Copies the controls into the handler and adds the two things that have no bound control: the
// keyword list and the current page. It does not save to the registry; done makes that call
// afterwards.
void TOptionsDlgEx::SetOptionListFromInterface()
{
    TOptionBinder::Store(*this, *OptionHandler, [this](const QString &m) {
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    });
    OptionHandler->SetOption(QStringLiteral("AddedKeywords"),
                             CommaTextJoin(FKeywordList, TCommaTextMode::NonStrict));
    OptionHandler->CurrentPageName = CurrentPage();
}

// Only the enabled state changes; a greyed control keeps its value, so switching syntax
// highlighting off and on again loses no colour or style.
void TOptionsDlgEx::UpdateEnabling()
{
    const bool syntax =
        findChild<QCheckBox *>(QStringLiteral("UseSyntaxHighlighting"))->isChecked();
    for (const char *n :
         {"KeyWordStyle", "CommentStyle", "StringStyle", "SHKeyWordColor", "SHCommentColor",
          "SHStringColor", "DarkKeywordsColor", "DarkCommentsColor", "DarkStringsColor"})
        findChild<QWidget *>(QLatin1String(n))->setEnabled(syntax);
    findChild<QWidget *>(QStringLiteral("BraceFGColor"))
        ->setEnabled(findChild<QCheckBox *>(QStringLiteral("BraceHighlighting"))->isChecked());
    findChild<QWidget *>(QStringLiteral("ScanOnOpen"))
        ->setEnabled(findChild<QCheckBox *>(QStringLiteral("UseSpaces"))->isChecked());
}

namespace {
// Checks the format first, so the formatter only sees one that passed and a bad one shows as a
// message in the label. "'day'", for instance, is reported as invalid because it has no date
// letter outside the quotes.
QString Sample(const QString &format, bool isDate)
{
    if (!OptionTexts::IsValidDateTimeFormat(format, isDate))
        return isDate ? QStringLiteral("Invalid date format")
                      : QStringLiteral("Invalid time format");
    const TFormatSettings &fs = TFormatSettings::Current();
    // A blank format counts as valid, so it needs a real one here: the short date format for a
    // date, the long time format for a time. This shows the user what leaving the edit blank will
    // give.
    const QString f =
        format.trimmed().isEmpty() ? (isDate ? fs.ShortDateFormat : fs.LongTimeFormat) : format;
    // One fixed moment, so that every part of a format shows: a day above 12, a time after noon
    // with seconds and milliseconds.
    static const QDateTime sample(QDate(1967, 3, 15), QTime(14, 11, 59, 123));
    return FormatDateTime(f, sample, fs);
}
} // namespace

QString TOptionsDlgEx::DateSample() const
{
    return GridDateSample->text();
}

QString TOptionsDlgEx::TimeSample() const
{
    return GridTimeSample->text();
}

// Reads the format edits as they stand, saved or not. It runs after a load and from the exit
// checks, so the samples follow when an edit is finished, not at each keystroke.
void TOptionsDlgEx::UpdateDateTimeSamples()
{
    GridDateSample->setText(
        Sample(findChild<QLineEdit *>(QStringLiteral("DefaultDataDateFormat"))->text(), true));
    GridTimeSample->setText(
        Sample(findChild<QLineEdit *>(QStringLiteral("DefaultDataTimeFormat"))->text(), false));
}

// Picks the rule by the edit's object name; an edit without a rule, such as "NullText", passes
// through unchanged. It is called when an edit is finished and again for each tagged edit on
// acceptance, so a rule must give the same text when applied twice.
void TOptionsDlgEx::RunExitCheck(QWidget *Control)
{
    auto *e = qobject_cast<QLineEdit *>(Control);
    if (!e)
        return;
    const QString n = e->objectName();
    if (n == QLatin1String("DefaultSpoolDir") || n == QLatin1String("DefaultScriptDir") ||
        n == QLatin1String("FavoritesRoot")) {
        // An empty folder option stays empty; otherwise the text gets its closing delimiter.
        if (!e->text().isEmpty())
            e->setText(AddPathDelimiter(e->text()));
    } else if (n == QLatin1String("FilterFileExtension") ||
               n == QLatin1String("WorkspaceExtension")) {
        // A typed ".sql" becomes "SQL".
        e->setText(OptionTexts::FileExtensionText(e->text()));
    } else if (n == QLatin1String("FavoritesFilters")) {
        e->setText(OptionTexts::NormaliseFavouritesFilters(e->text()));
    } else if (n == QLatin1String("TypingPopupDelay")) {
        // " 300 " becomes "300", while "abc" or an empty text becomes "250".
        e->setText(OptionTexts::WholeNumberOr(e->text(), QStringLiteral("250")));
    } else if (n == QLatin1String("DefaultDataDateFormat") ||
               n == QLatin1String("DefaultDataTimeFormat")) {
        // A format is not altered here, and a bad one does not hold the user in the edit: the
        // sample shows the problem, and CheckFormats refuses it on acceptance.
        UpdateDateTimeSamples();
    }
}

// Looks at the date format before the time format and stops at the first bad one, so the user gets
// one message at a time. A false result tells done to keep the dialog open.
bool TOptionsDlgEx::CheckFormats()
{
    for (const auto &[name, isDate] :
         {std::pair{"DefaultDataDateFormat", true}, std::pair{"DefaultDataTimeFormat", false}}) {
        auto *e = findChild<QLineEdit *>(QLatin1String(name));
        if (OptionTexts::IsValidDateTimeFormat(e->text(), isDate))
            continue;
        // The page comes up before the message, so that the user can see the edit it is about,
        // whichever page was open when Ok was pressed.
        SelectPageByName(QStringLiteral("DataGrid"));
        ShowMessageDialog(isDate ? QStringLiteral("Invalid date format")
                                 : QStringLiteral("Invalid time format"),
                          mtError, {mbOK}, mbOK, this);
        // The focus is set after the message box has closed, so that typing goes straight to the
        // edit to be corrected.
        e->setFocus();
        return false;
    }
    return true;
}

// The position is adjusted on each show, after the base class has handled the event.
void TOptionsDlgEx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}

// Both accept and reject end up here, which makes it the one place to hold the dialog open. A
// rejected dialog skips the checks and the storing and just closes.
void TOptionsDlgEx::done(int r)
{
    if (r == QDialog::Accepted) {
        // Every edit's exit check runs, not only the focused one's: the checks only tidy a
        // text, so running them again changes nothing already tidied.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            if (e->property("Tag").toInt() >= 1)
                RunExitCheck(e);
        if (!CheckFormats()) {
            // Without this reset, a plain Ok after the format is corrected would still save the
            // defaults, because the flag was set by the earlier click.
            FSaveDefaults = false;
            return; // stays open, focus in the bad edit
        }
        if (FSaveDefaults) {
            // Storing has to come before saving, since until then the user's changes are only in
            // the controls and the handler still holds the earlier values.
            SetOptionListFromInterface();
            OptionHandler->SaveToRegistry(false);
        }
    }
    QDialog::done(r);
}

// The flag must be set before accept, because accept calls done at once and done reads the flag.
void TOptionsDlgEx::OKDefaultsButtonClick()
{
    FSaveDefaults = true;
    accept();
}

// The editor works on a copy of the words, one to a line, and cancelling leaves FKeywordList as it
// was. Accepted words stay in this list until SetOptionListFromInterface joins them into the
// "AddedKeywords" option.
void TOptionsDlgEx::EditKeywordsButtonClick()
{
    TWordListEditorForm editor(this);
    editor.WordListMemo->setPlainText(FKeywordList.join(QLatin1Char('\n')));
    editor.WordListLabel->setText(QStringLiteral("Keywords List (prefix with - to remove words.)"));
    editor.CommentLabel->hide();
    if (ExecDialog(editor) == QDialog::Accepted)
        FKeywordList = TWordListEditorForm::KeptLines(editor.WordListMemo->toPlainText());
}

void TOptionsDlgEx::RestoreDefaultsButtonClick()
{
    // No is the preselected answer, and any result other than Yes leaves the options and the
    // controls untouched.
    if (ShowMessageDialog(QStringLiteral("Really reset all options to original settings?"),
                          mtConfirmation, {mbYes, mbNo}, mbNo, this) != mrYes)
        return;
    // The reset works on the handler, so the controls must be loaded again to show it. That load
    // also replaces unsaved changes in the dialog, the edited keyword list included.
    OptionHandler->ResetOptions();
    SetInterfaceFromOptionList();
}

// Changes the three file filter controls and nothing else; the handler keeps its values until the
// controls are stored.
void TOptionsDlgEx::DefaultFiltersButtonClick()
{
    findChild<QPlainTextEdit *>(QStringLiteral("FileFilterList"))
        ->setPlainText(QStringLiteral(
            "SQL Files (*.sql)|*.sql\nText Files (*.txt)|*.txt\nAll Files (*.*)|*.*"));
    // Filters are counted from 1, so this selects the first line, "SQL Files". The extension set
    // below is already in the bare upper-case form that the exit check produces.
    findChild<QSpinBox *>(QStringLiteral("FilterDefaultSpinner"))->setValue(1);
    findChild<QLineEdit *>(QStringLiteral("FilterFileExtension"))->setText(QStringLiteral("SQL"));
}

void TOptionsDlgEx::TestFileFilterButtonClick()
{
    // Shows the open dialog as the script files' dialogs will use the filters; the choice is
    // ignored and changes neither the current nor the remembered folder.
    TFileDialogRequest request;
    request.parent = this;
    // The memo has a caption and pattern on each line, and joining the lines gives one continuous
    // list: "A|*.a" above "B|*.b" becomes "A|*.a|B|*.b". The text comes from the controls, so
    // filters can be tried before they are stored.
    request.filters = ParseFileTypeList(OptionTexts::FileFilterText(
        findChild<QPlainTextEdit *>(QStringLiteral("FileFilterList"))->toPlainText()));
    request.filterIndex = findChild<QSpinBox *>(QStringLiteral("FilterDefaultSpinner"))->value();
    request.defaultExtension =
        findChild<QLineEdit *>(QStringLiteral("FilterFileExtension"))->text();
    GetDialogProvider().FileDialog(request);
}
