/*
 * Builds a dialog of formatter options that are found by object name, both by TOptionBinder and by
 * the code that lays out the sample. SetInterfaceFromOptionList fills the controls, and later
 * changes to them run UpdateFormatSample on the text in the memo. On acceptance done settles the
 * wrap length, and it stores to OptionHandler only when the save button was used. OptionHandler
 * must be set before loading or storing, since both dereference it.
 */
#include "SQLFormatterOptionsForm.h"

#include "OptionBinder.h"
#include "OptionTexts.h"

#include "editoraids/formatter/KSQLFormatter.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/BaseOptionHandler.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const char *const kSample = "select last_name, salary, job_id, department_id from employees\n"
                            "where salary > 1000 and job_id = 1\n"
                            "order by 2 desc;";

// The name must belong to a check box of the form, because the result of the search is used at
// once. Renaming a box therefore means changing its name here, in the constructor and wherever the
// option is bound.
bool Ticked(const QWidget &form, const char *name)
{
    return form.findChild<QCheckBox *>(QLatin1String(name))->isChecked();
}
} // namespace

TSQLFormatterOptionsForm::TSQLFormatterOptionsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SQLFormatterOptionsForm"));
    setWindowTitle(QStringLiteral("SQLFormatter Options"));
    auto *main = new QVBoxLayout(this);
    // The groups scroll on a screen too low for them; the buttons stay in sight below.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("OptionsScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    main->addWidget(scroll, 1);
    auto group = [&](const QString &title) {
        auto *box = new QGroupBox(title, body);
        new QVBoxLayout(box);
        layout->addWidget(box);
        return box;
    };
    auto check = [this](QGroupBox *box, const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, box);
        c->setObjectName(QLatin1String(name));
        c->setProperty("Tag", 2);
        box->layout()->addWidget(c);
        // UpdateFormatSample does not read this option, so toggling it needs no new layout. The
        // names are compared by content, as equal literals need not share an address.
        if (qstrcmp(name, "SQLFormatterEmptyLineBetweenStatements") != 0)
            connect(c, &QCheckBox::toggled, this, [this] { UpdateFormatSample(); });
        return c;
    };
    QGroupBox *scripts = group(QStringLiteral("Scripts"));
    check(scripts, "SQLFormatterEmptyLineBetweenStatements",
          QStringLiteral("Empty line between statements"));
    QGroupBox *select = group(QStringLiteral("Select, Update and Delete statements"));
    check(select, "SQLFormatterStartListItemsOnNewLine",
          QStringLiteral("Start list items on a new line"));
    check(select, "SQLFormatterListItemsOnSeparateLines",
          QStringLiteral("List items on separate lines"));
    check(select, "SQLFormatterSingleLineWhenOneItem", QStringLiteral("Single line when one item"));
    check(select, "SQLFormatterAndOrPositionAtBeginning",
          QStringLiteral("AND/OR at the beginning of the line"));
    check(select, "SQLFormatterWrapListItems", QStringLiteral("Wrap list items"));
    auto *wrapRow = new QHBoxLayout;
    auto *wrap = new QLineEdit(select);
    wrap->setObjectName(QStringLiteral("SQLFormatterWrapLength"));
    wrap->setProperty("Tag", 2);
    // Text outside 1 to 10000, an empty edit included, is not acceptable to the validator, and Qt
    // then holds back editingFinished. That is why done repeats the exit check.
    wrap->setValidator(new QIntValidator(1, 10000, wrap));
    wrap->setMaximumWidth(60);
    connect(wrap, &QLineEdit::editingFinished, this, [this] { SQLFormatterWrapLengthExit(); });
    wrapRow->addWidget(new QLabel(QStringLiteral("Wrap length:"), select));
    wrapRow->addWidget(wrap);
    wrapRow->addStretch();
    // QLayout itself has no addLayout; the cast holds because the group lambda gives every box a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(select->layout())->addLayout(wrapRow);
    QGroupBox *insert = group(QStringLiteral("Insert Statements"));
    check(insert, "SQLFormatterInsertStartItemsOnNewLine",
          QStringLiteral("Start items on a new line"));
    check(insert, "SQLFormatterInsertItemsSeparateLines",
          QStringLiteral("Items on separate lines"));
    QGroupBox *sample = group(QStringLiteral("SQL Sample"));
    // The check boxes above are already connected to code that uses this memo, so none of them may
    // be toggled before it exists.
    SQLFormatSampleMemo = new QPlainTextEdit(sample);
    SQLFormatSampleMemo->setObjectName(QStringLiteral("SQLFormatSampleMemo"));
    SQLFormatSampleMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SQLFormatSampleMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SQLFormatSampleMemo->setPlainText(QString::fromLatin1(kSample));
    sample->layout()->addWidget(SQLFormatSampleMemo);

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setDefault(true);
    auto *okSave = new QPushButton(QStringLiteral("Ok && &Save as Defaults"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The flag must be set before accept, which calls done, where it is read.
    connect(okSave, &QPushButton::clicked, this, [this] {
        FSaveDefaults = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(okSave);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    resize(520, 620);
}

void TSQLFormatterOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}

void TSQLFormatterOptionsForm::SetInterfaceFromOptionList()
{
    TOptionBinder::Load(*this, *OptionHandler, [this](const QString &m) {
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    });
    // Loading alone does not guarantee a fresh sample: a box emits toggled only when its state
    // changes, and text set by code emits no editingFinished. This call lays the sample out once
    // all the options are in place.
    UpdateFormatSample();
}

void TSQLFormatterOptionsForm::SetOptionListFromInterface()
{
    TOptionBinder::Store(*this, *OptionHandler, [this](const QString &m) {
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    });
}

// Works on the memo's present text, so a statement typed by the user is formatted too, and each
// run starts from the result of the one before. An empty memo is left alone.
void TSQLFormatterOptionsForm::UpdateFormatSample()
{
    const QString text = SQLFormatSampleMemo->toPlainText();
    if (text.isEmpty())
        return;
    TKSQLFormatter f;
    f.Dialect = TSqlFormatDialect::ForProtocol(Protocol);
    f.WrapListItems = Ticked(*this, "SQLFormatterWrapListItems");
    // toInt gives 0 for text that is no number, so an edit emptied while a box is toggled passes 0
    // here until the exit check has run.
    f.WrapLength = findChild<QLineEdit *>(QStringLiteral("SQLFormatterWrapLength"))->text().toInt();
    f.StartListItemsOnNewLine = Ticked(*this, "SQLFormatterStartListItemsOnNewLine");
    f.ListItemsOnSeparateLines = Ticked(*this, "SQLFormatterListItemsOnSeparateLines");
    f.SingleLineWhenOneItem = Ticked(*this, "SQLFormatterSingleLineWhenOneItem");
    f.AndOrPosition = Ticked(*this, "SQLFormatterAndOrPositionAtBeginning") ? faopBeginningOfClause
                                                                            : faopEndOfClause;
    f.InsertListItemsOnSeparateLines = Ticked(*this, "SQLFormatterInsertItemsSeparateLines");
    f.StartInsertListItemsOnNewLine = Ticked(*this, "SQLFormatterInsertStartItemsOnNewLine");
    f.IndentSize = 2;
    QString formatted;
    // The result replaces the text only if formatting succeeds and the check against the source
    // text passes too; the check is not run after a failed formatting. setPlainText also clears
    // the memo's undo history.
    if (f.FormatSQLStatement(text, formatted) && f.ValidateFormatting(text, formatted))
        SQLFormatSampleMemo->setPlainText(formatted);
}

// Runs when the edit is left and again from done. Writing the text back with setText emits no
// editingFinished, so the method does not call itself.
void TSQLFormatterOptionsForm::SQLFormatterWrapLengthExit()
{
    auto *e = findChild<QLineEdit *>(QStringLiteral("SQLFormatterWrapLength"));
    e->setText(OptionTexts::WholeNumberOr(e->text(), QStringLiteral("80")));
    UpdateFormatSample();
}

void TSQLFormatterOptionsForm::done(int r)
{
    // The order matters: the wrap length is settled first so that the stored value is the one
    // shown, the options go into OptionHandler before it saves them, and QDialog::done comes last
    // because it hides the dialog and reports the result. Any other result skips all this.
    if (r == QDialog::Accepted) {
        SQLFormatterWrapLengthExit();
        if (FSaveDefaults) {
            SetOptionListFromInterface();
            OptionHandler->SaveToRegistry(false);
        }
    }
    QDialog::done(r);
}
