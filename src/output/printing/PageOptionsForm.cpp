/*
 * Builds and runs the dialog for page margins, header and footer texts and print flags. The
 * constructor copies the options into the widgets, and nothing goes back until the caller runs
 * CopyOut after the dialog was accepted. An event filter on the four margin fields limits typing
 * and normalizes the text when the focus leaves. The six header and footer fields share one tag
 * menu, with FMenuEdit remembering which field opened it. Printer settings take another path: they
 * act on the printer itself.
 */
#include "PageOptionsForm.h"

#include "MarginText.h"
#include "PageOptions.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The options hold flags as text, and "1" is the only value read back as on.
QString Flag(const QCheckBox *Box)
{
    return Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

QLabel *BlueLabel(const QString &Text)
{
    auto *l = new QLabel(Text);
    l->setStyleSheet(QStringLiteral("color: blue"));
    l->setWordWrap(true);
    return l;
}

} // namespace

// Tests characters, not the form of the text: "1.5cm" passes and so does "mm..", which normalizing
// later replaces by the default. Digits must be ASCII, both separators are let through whatever
// the locale, and an empty text is allowed.
bool MarginKeyAllowed(const QString &Typed)
{
    for (QChar c : Typed)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u',' && c != u'"' &&
            c != u'c' && c != u'm')
            return false;
    return true;
}

// Options is used only during construction, apart from the unit, which is copied, and the printer,
// which is held by reference. Widgets created here without a parent get one when their layout or
// tab is attached, and are deleted with the dialog.
TPageOptionsForm::TPageOptionsForm(const TKorvanePageOptions &Options, QWidget *Parent)
    : QDialog(Parent), FUseInches(Options.UseInches), FPrinter(Options.Printer())
{
    setObjectName(QStringLiteral("PageOptionsForm"));
    setWindowTitle(tr("Printed Page Options"));
    auto *top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    top->addWidget(PageControl1);

    // Page and headers.
    auto *page1 = new QWidget;
    auto *p1 = new QVBoxLayout(page1);
    auto *printerBox = new QGroupBox(tr("Printer Settings"));
    auto *pb = new QVBoxLayout(printerBox);
    pb->addWidget(BlueLabel(tr("Paper size and Orientation")));
    auto *printerButton = new QPushButton(tr("Printer Settings..."));
    printerButton->setObjectName(QStringLiteral("PrinterSettingsButton"));
    connect(printerButton, &QPushButton::clicked, this, &TPageOptionsForm::PrinterSettingsClick);
    pb->addWidget(printerButton);
    MarginGroupBox =
        new QGroupBox(FUseInches ? tr("Margins (inches)") : tr("Margins (millimeters)"));
    auto *mg = new QGridLayout(MarginGroupBox);
    // Takes the edit pointer by reference, so the call fills the member itself. Each field needs
    // two grid columns, label and edit: "Right" at column 1 lands in grid columns 2 and 3.
    auto margin = [&](const QString &label, QLineEdit *&edit, const QString &text, int row,
                      int col) {
        edit = new QLineEdit(text);
        // Without this the field would accept any key and keep its text unconverted, as
        // eventFilter sees only watched objects.
        edit->installEventFilter(this);
        auto *l = new QLabel(label);
        l->setBuddy(edit);
        mg->addWidget(l, row, col * 2);
        mg->addWidget(edit, row, col * 2 + 1);
    };
    margin(tr("&Left:"), LeftEdit, Options.FLeftMargin, 0, 0);
    margin(tr("&Right:"), RightEdit, Options.FRightMargin, 0, 1);
    margin(tr("&Top:"), TopEdit, Options.FTopMargin, 1, 0);
    margin(tr("&Bottom:"), BottomEdit, Options.FBottomMargin, 1, 1);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(printerBox);
    row1->addWidget(MarginGroupBox, 1);
    p1->addLayout(row1);

    // One menu serves all six fields, so its actions look up the target when they are triggered,
    // not when they are connected.
    FTagMenu = new QMenu(this);
    for (const char *tag :
         {"{title}", "{account}", "{title} - {account}", "Page {page} of {totalpages}", "{page}",
          "{totalpages}", "{datetime}", "{date}", "{time}", "{workspace}"}) {
        const QString caption = QString::fromLatin1(tag);
        // Captions are shown as they are: "&" would otherwise become a hot key.
        QAction *a = FTagMenu->addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
        // The caption is captured by value because the loop variable is gone by the time the user
        // picks a tag. FMenuEdit is read through this and so names the field clicked last.
        connect(a, &QAction::triggered, this, [this, caption] { InsertTag(FMenuEdit, caption); });
    }
    FTagMenu->addSeparator();
    connect(FTagMenu->addAction(tr("Clear field")), &QAction::triggered, this, [this] {
        if (FMenuEdit)
            FMenuEdit->clear();
    });
    auto *hfBox = new QGroupBox(tr("Headers && Footers"));
    auto *hf = new QFormLayout(hfBox);
    // Header and footer fields get no key filter, because their text is free; only their context
    // menu is replaced.
    auto text = [&](const QString &label, QLineEdit *&edit, const QString &value) {
        edit = new QLineEdit(value);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        // Capturing edit by value copies the pointer behind the reference, which keeps the handler
        // valid after this helper has returned.
        connect(edit, &QLineEdit::customContextMenuRequested, this, [this, edit](QPoint pos) {
            // Set before the popup, since popup returns at once and the chosen action runs later.
            FMenuEdit = edit;
            FTagMenu->popup(edit->mapToGlobal(pos));
        });
        hf->addRow(label, edit);
    };
    text(tr("Header Left:"), HeaderLeftEdit, Options.FHeaderLeftText);
    text(tr("Header Centered:"), HeaderCenterEdit, Options.FHeaderCenterText);
    text(tr("Header Right:"), HeaderRightEdit, Options.FHeaderRightText);
    text(tr("Footer Left:"), FooterLeftEdit, Options.FFooterLeftText);
    text(tr("Footer Centered:"), FooterCenterEdit, Options.FFooterCenterText);
    text(tr("Footer Right:"), FooterRightEdit, Options.FFooterRightText);
    hf->addRow(BlueLabel(tr("Right click these fields to insert defined tags (i.e. {datetime})")));
    p1->addWidget(hfBox);
    PageControl1->addTab(page1, tr("Page && Headers"));

    // SQL and grid print flags.
    auto *page2 = new QWidget;
    auto *p2 = new QVBoxLayout(page2);
    auto *codeBox = new QGroupBox(tr("Code Print Options"));
    auto *cb = new QVBoxLayout(codeBox);
    // Returns the box so that the caller can keep it for CopyOut. A flag text other than "1", an
    // empty one included, leaves it unchecked.
    auto check = [](QVBoxLayout *l, const QString &caption, const QString &flag,
                    const QString &hint) {
        auto *c = new QCheckBox(caption);
        c->setChecked(flag == u"1");
        c->setToolTip(hint);
        l->addWidget(c);
        return c;
    };
    PrintPlainText =
        check(cb, tr("Print as plain text (not syntax highlighted)"), Options.FPlainPrinting, {});
    PrintLineNumbersCheckbox = check(cb, tr("Print line numbers"), Options.FLineNumbers, {});
    p2->addWidget(codeBox);
    auto *gridBox = new QGroupBox(tr("Spreadsheet"));
    auto *gb = new QVBoxLayout(gridBox);
    auto *titleRow = new QHBoxLayout;
    SpreadsheetTitleEdit = new QLineEdit(Options.FTitleText);
    auto *titleLabel = new QLabel(tr("Title:"));
    titleLabel->setBuddy(SpreadsheetTitleEdit);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(SpreadsheetTitleEdit, 1);
    gb->addLayout(titleRow);
    ShowTitle = check(gb, tr("Show Title"), Options.FShowTitle, {});
    HeaderLine = check(gb, tr("Header Line"), Options.FHeaderLine,
                       tr("The horizontal line under the field names."));
    RecordLines = check(gb, tr("Record Lines"), Options.FRecordLines,
                        tr("The horizontal line under each record."));
    ColumnLines = check(gb, tr("Column Lines"), Options.FColumnLines,
                        tr("The vertical lines between each column."));
    LastColumnLine = check(gb, tr("Last Column Line"), Options.FLastColumnLine,
                           tr("The vertical line at the right of the last column."));
    p2->addWidget(gridBox);
    p2->addStretch(1);
    PageControl1->addTab(page2, tr("SQL && Spreadsheet Print Options"));
    // Reopens the tab used last; the bounds keep an index outside the two tabs from selecting
    // nothing.
    PageControl1->setCurrentIndex(qBound(0, Options.FCurrentPageIndex, 1));

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // A button with the action role does not emit accepted, so it needs the handler below to close
    // the dialog.
    QPushButton *save = buttons->addButton(tr("Save as Defaults"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("SaveAsDefaultsButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        // Set before accept, because the caller reads it once the dialog has closed to decide
        // whether to write the registry.
        SaveRequested = true;
        accept();
    });
    top->addWidget(buttons);
    // Comes last, when the size hint covers both tabs and the buttons; a widget added after it
    // would have to fit into the frozen size.
    setFixedSize(sizeHint());
}

// The counterpart of the constructor: a field added to one must be added to the other, or an edit
// is lost without notice. Orientation and paper size are absent because the printer holds them.
void TPageOptionsForm::CopyOut(TKorvanePageOptions &Options) const
{
    Options.FLeftMargin = LeftEdit->text();
    Options.FRightMargin = RightEdit->text();
    Options.FTopMargin = TopEdit->text();
    Options.FBottomMargin = BottomEdit->text();
    Options.FHeaderLeftText = HeaderLeftEdit->text();
    Options.FHeaderCenterText = HeaderCenterEdit->text();
    Options.FHeaderRightText = HeaderRightEdit->text();
    Options.FFooterLeftText = FooterLeftEdit->text();
    Options.FFooterCenterText = FooterCenterEdit->text();
    Options.FFooterRightText = FooterRightEdit->text();
    Options.FPlainPrinting = Flag(PrintPlainText);
    Options.FLineNumbers = Flag(PrintLineNumbersCheckbox);
    // Kept for later prints of this run only, as the title is not among the stored values.
    Options.FTitleText = SpreadsheetTitleEdit->text();
    Options.FShowTitle = Flag(ShowTitle);
    Options.FHeaderLine = Flag(HeaderLine);
    Options.FRecordLines = Flag(RecordLines);
    Options.FColumnLines = Flag(ColumnLines);
    Options.FLastColumnLine = Flag(LastColumnLine);
    Options.FCurrentPageIndex = PageControl1->currentIndex();
}

// Inserts at the cursor and replaces a selection, as typing would. The ampersand is removed from a
// copy, so the caller's caption stays whole.
void TPageOptionsForm::InsertTag(QLineEdit *Edit, const QString &Caption)
{
    if (!Edit)
        return;
    Edit->insert(QString(Caption).remove(u'&'));
}

// Returning true swallows the event, which happens only for a refused character; all else goes on
// to the base class and then to the field.
bool TPageOptionsForm::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    // The filter sees keys, not pasted text, so the conversion on leaving the field also catches
    // what was pasted: "2.54cm" turns into 1" in inch mode with a decimal point.
    if (edit && (edit == LeftEdit || edit == RightEdit || edit == TopEdit || edit == BottomEdit)) {
        if (Event->type() == QEvent::KeyPress) {
            // Backspace and Ctrl+V carry control characters as their text, which are not printable
            // and therefore pass.
            auto *key = static_cast<QKeyEvent *>(Event);
            // Editing and moving keys pass; typed characters only when a margin can hold them.
            if (!key->text().isEmpty() && key->text()[0].isPrint() &&
                !MarginKeyAllowed(key->text()))
                return true;
        } else if (Event->type() == QEvent::FocusOut)
            edit->setText(NormalizeMarginText(edit->text(), FUseInches));
    }
    return QDialog::eventFilter(Watched, Event);
}

void TPageOptionsForm::PrinterSettingsClick()
{
    // Gets the printer itself and not a copy, so accepted changes apply to it directly and never
    // pass through CopyOut.
    QPageSetupDialog dialog(&FPrinter, this);
    KeepFullyVisible(&dialog);
    ExecDialog(dialog);
}
