/*
 * Runs the advanced export dialog: a topic tree picks the format, a stacked page shows its
 * options, and a group above chooses the part of the grid. LoadOptions fills the controls from a
 * TExportOptions and SaveOptions reads them back. Delimiters, qualifier and range limits are also
 * kept in fields, which TakeControls refreshes from the controls when OK is pressed. OK then
 * checks the input, asks for a file where the format needs one, saves defaults if wished and
 * accepts. The range maximums must be set before LoadOptions, since setting them moves the end of
 * the range.
 */
#include "ExportOptionsForm.h"

#include "ExportOptionHandler.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/StringSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr QSize kDesignSize(698, 406);
const char *const QualifyHint = "Surrounds all fields with quotes even if they aren't needed.";

// Returns the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <typename W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox *Check(const char *name, const QString &caption, const char *hint = nullptr)
{
    auto *box = Named(new QCheckBox(caption), name);
    if (hint)
        box->setToolTip(QString::fromLatin1(hint));
    return box;
}

QLineEdit *Edit(const char *name, const char *hint = nullptr)
{
    auto *edit = Named(new QLineEdit, name);
    if (hint)
        edit->setToolTip(QString::fromLatin1(hint));
    return edit;
}

// Callers rely on the position of the items: the chosen index is later turned into a delimiter, a
// qualifier or an ordinal, so reordering a list changes its meaning.
QComboBox *Combo(const char *name, const QStringList &items)
{
    auto *combo = Named(new QComboBox, name);
    combo->addItems(items);
    combo->setEditable(false);
    return combo;
}

// Installing the layout makes the page the parent of the widgets in it. That is why the controls
// can be created without a parent.
QWidget *Page(const char *name, QLayout *layout)
{
    auto *page = Named(new QWidget, name);
    page->setLayout(layout);
    return page;
}

QFormLayout *Form()
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}
} // namespace

// BuildWidgets has to run first, because the steps after it work on the controls. The topic tree
// must be filled before SetExportFormat, which looks in it for the leaf to select.
TExportOptionsForm::TExportOptionsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportOptionsForm"));
    setWindowTitle(QStringLiteral("Advanced Export"));
    BuildWidgets();
    setFixedSize(kDesignSize);
    FExportFileEncoding = TEncoding::ANSI();
    RowSetNameEdit->setText(QStringLiteral("DATA"));
    // Each item carries its ordinal as data. SaveOptions reads that data back, while LoadOptions
    // finds the item by its caption.
    for (int i = 0; i <= 3; ++i)
        IncludeSQLComboBox->addItem(ExportNames::IncludeSQLCaption(TIncludeSQLOption(i)), i);
    SetDataToExport(0);
    IncludeSQLComboBox->setCurrentIndex(0);
    LocalOpenFileDialogManager.UseEncoding = false;
    BuildTopicTree();
    SetExportFormat(efCSV);
}

void TExportOptionsForm::BuildWidgets()
{
    TopicsTreeView = Named(new QTreeWidget, "TopicsTreeView");
    TopicsTreeView->setHeaderHidden(true);
    TopicsTreeView->setFixedWidth(170);
    TopicsTreeView->setIndentation(14);
    TopicsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The signal also passes the previous item, which the lambda leaves out; the new one is enough
    // to switch the format.
    connect(TopicsTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { TopicsTreeViewChange(item); });

    FormatOptionsGroupBox =
        Named(new QGroupBox(QStringLiteral("Format and Options")), "FormatOptionsGroupBox");
    FormatOptionsPageControl = Named(new QStackedWidget, "FormatOptionsPageControl");
    CSVOptionsTabSheet = BuildCsvPage();
    DelimitedOptionsTabSheet = BuildDelimitedPage();
    HTMLOptionsTabSheet = BuildHtmlPage();
    XMLOptionsTabSheet = BuildXmlPage();
    ExcelOptionsTabSheet = BuildExcelPage();
    InsertStmtsOptionsTabSheet = BuildInsertPage();
    // SetExportFormat selects a page by its pointer and not by its index, so the order of this
    // list is free. The stacked widget takes ownership of the pages.
    for (QWidget *p : {CSVOptionsTabSheet, DelimitedOptionsTabSheet, HTMLOptionsTabSheet,
                       XMLOptionsTabSheet, ExcelOptionsTabSheet, InsertStmtsOptionsTabSheet})
        FormatOptionsPageControl->addWidget(p);
    auto *formatLayout = new QVBoxLayout(FormatOptionsGroupBox);
    formatLayout->addWidget(FormatOptionsPageControl);

    auto *right = new QVBoxLayout;
    right->addWidget(BuildDataGroup());
    right->addWidget(FormatOptionsGroupBox, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(TopicsTreeView);
    top->addLayout(right, 1);

    // The dots are a placeholder: SetExportFormat replaces the caption with one naming the format
    // before the constructor ends.
    SaveOptionsAsDefaultCheckBox =
        Check("SaveOptionsAsDefaultCheckBox",
              QStringLiteral("Save options as default for ... quick export"));
    OKButton = Named(new QPushButton(QStringLiteral("OK")), "OKButton");
    OKButton->setDefault(true);
    CancelButton = Named(new QPushButton(QStringLiteral("Cancel")), "CancelButton");
    // OK does not go straight to accept, because OKButtonClick may find missing input or a
    // cancelled file prompt and keep the dialog open.
    connect(OKButton, &QPushButton::clicked, this, &TExportOptionsForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SaveOptionsAsDefaultCheckBox);
    bottom->addStretch(1);
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);

    // The options scroll on a screen smaller than the dialog; OK and Cancel stay in sight.
    auto *scroll = Named(new QScrollArea, "OptionsScrollBox");
    // The body follows the width and height of the view and scrolls when it cannot shrink any
    // further.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    // The main layout already gives the dialog its margins; a second set around the body would
    // push the options out of line with the buttons.
    top->setContentsMargins(0, 0, 0, 0);
    body->setLayout(top);
    scroll->setWidget(body);
    auto *main = new QVBoxLayout(this);
    main->addWidget(scroll, 1);
    main->addLayout(bottom);
}

void TExportOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The design size where it fits; otherwise the work area's, fixed as the design one is.
    setMinimumSize(0, 0);
    // The constructor, or an earlier show, has pinned the size. With the minimum dropped to 0 and
    // the maximum back at 698 by 406, MakeFullyVisible is free to shrink the dialog for a small
    // work area.
    setMaximumSize(kDesignSize);
    MakeFullyVisible(this);
    // Pins whatever size came out of the fitting, so the user cannot resize the dialog.
    setFixedSize(size());
}

// Builds the group that chooses all data, the selection or a range. The range boxes and their
// labels are created here, but whether they show is decided by UpdateSpecificRangeControls.
QWidget *TExportOptionsForm::BuildDataGroup()
{
    auto *group = Named(new QGroupBox(QStringLiteral("Data to Export")), "DataToExportGroupBox");
    AllRadioButton = Named(new QRadioButton(QStringLiteral("All")), "AllRadioButton");
    CurrentSelectionRadioButton =
        Named(new QRadioButton(QStringLiteral("Current Selection")), "CurrentSelectionRadioButton");
    SpecificRangeRadioButton =
        Named(new QRadioButton(QStringLiteral("Specific Range")), "SpecificRangeRadioButton");
    SpecificRangeRadioButton->setToolTip(
        QStringLiteral("Use to enter a specific range of data to export."));
    // The clicked signal comes from the user's click and not from setChecked, so SetDataToExport
    // can set the buttons without calling itself again.
    connect(AllRadioButton, &QRadioButton::clicked, this, [this] { SetDataToExport(0); });
    connect(CurrentSelectionRadioButton, &QRadioButton::clicked, this,
            [this] { SetDataToExport(1); });
    connect(SpecificRangeRadioButton, &QRadioButton::clicked, this, [this] { SetDataToExport(2); });
    const auto spin = [](const char *name) {
        auto *s = Named(new QSpinBox, name);
        s->setGroupSeparatorShown(true);
        // Rows and columns count from 1. The upper limit stays at 1 until SetSpecificRangeMaxRows
        // or SetSpecificRangeMaxColumns raises it to the size of the grid.
        s->setRange(1, 1);
        s->setValue(1);
        s->setEnabled(false);
        s->setMinimumWidth(76);
        return s;
    };
    StartRowEdit = spin("StartRowEdit");
    EndRowEdit = spin("EndRowEdit");
    StartColumnEdit = spin("StartColumnEdit");
    EndColumnEdit = spin("EndColumnEdit");
    IncludeHeadersCheckBox = Check("IncludeHeadersCheckBox", QStringLiteral("Include Headers"),
                                   "Include headers/column titles (does not apply to xml export.)");
    IncludeHeadersCheckBox->setChecked(true);

    auto *grid = new QGridLayout(group);
    grid->addWidget(AllRadioButton, 0, 0);
    grid->addWidget(CurrentSelectionRadioButton, 1, 0);
    grid->addWidget(SpecificRangeRadioButton, 2, 0);
    const auto label = [this](const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text));
        // The labels are collected so that they can be hidden and shown together with their spin
        // boxes.
        FRangeLabels.append(l);
        return l;
    };
    grid->addWidget(label("Start Row:"), 0, 1);
    grid->addWidget(StartRowEdit, 0, 2);
    grid->addWidget(label("End Row:"), 0, 3);
    grid->addWidget(EndRowEdit, 0, 4);
    grid->addWidget(label("Start Column:"), 1, 1);
    grid->addWidget(StartColumnEdit, 1, 2);
    grid->addWidget(label("End Column:"), 1, 3);
    grid->addWidget(EndColumnEdit, 1, 4);
    // Spans the four columns of range labels and boxes, so the long caption does not widen one of
    // them.
    grid->addWidget(IncludeHeadersCheckBox, 2, 1, 1, 4);
    // Column 5 holds nothing and takes the spare width, which keeps the controls together on the
    // left.
    grid->setColumnStretch(5, 1);
    return group;
}

QWidget *TExportOptionsForm::BuildCsvPage()
{
    CSVAlwaysQualifyFieldsCheckBox = Check("CSVAlwaysQualifyFieldsCheckBox",
                                           QStringLiteral("Always qualify fields"), QualifyHint);
    CSVUseSemicolonCheckBox = Check(
        "CSVUseSemicolonCheckBox", QStringLiteral("Use Semicolon instead of comma"),
        "Use semicolon instead of a comma (generally useful only if the decimal character is a "
        "comma.)");
    auto *v = new QVBoxLayout;
    v->addWidget(CSVAlwaysQualifyFieldsCheckBox);
    v->addWidget(CSVUseSemicolonCheckBox);
    v->addStretch(1);
    return Page("CSVOptionsTabSheet", v);
}

QWidget *TExportOptionsForm::BuildDelimitedPage()
{
    // The order is fixed by SetFieldDelimiter and TakeControls: 0 comma, 1 semicolon, 2 space, 3
    // tab, 4 a character typed into the edit beside it.
    FieldDelimiterComboBox =
        Combo("FieldDelimiterComboBox",
              {QStringLiteral("<Comma>"), QStringLiteral("<Semi-Colon>"), QStringLiteral("<Space>"),
               QStringLiteral("<Tab>"), QStringLiteral("Other")});
    FieldDelimiterEdit = Edit("FieldDelimiterEdit");
    // A typed field delimiter is a single character. The record delimiter below has no such limit,
    // since it may need several.
    FieldDelimiterEdit->setMaxLength(1);
    FieldDelimiterEdit->setMaximumWidth(40);
    // The order is fixed by SetRecordDelimiter and TakeControls: 0 CR LF, 1 CR, 2 LF, 3 the text
    // typed into the edit.
    RecordDelimiterComboBox =
        Combo("RecordDelimiterComboBox", {QStringLiteral("<crlf>"), QStringLiteral("<cr>"),
                                          QStringLiteral("<lf>"), QStringLiteral("Other")});
    RecordDelimiterEdit = Edit("RecordDelimiterEdit");
    RecordDelimiterEdit->setMaximumWidth(80);
    // Index 0 stands for an empty qualifier, 1 for the double quote and 2 for the single quote, as
    // SetFieldQualifier and TakeControls expect.
    FieldQualifierComboBox =
        Combo("FieldQualifierComboBox", {QStringLiteral("None"), QStringLiteral("Double quote"),
                                         QStringLiteral("Single quote")});
    DelimitedAlwaysQualifyFieldsCheckBox =
        Check("DelimitedAlwaysQualifyFieldsCheckBox", QStringLiteral("Always qualify fields"),
              QualifyHint);
    // Fires for changes by the user and by code, but not when the same index is set again. The
    // setters therefore also set the visibility themselves.
    connect(FieldDelimiterComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { FieldDelimiterEdit->setVisible(i == 4); });
    connect(RecordDelimiterComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RecordDelimiterEdit->setVisible(i == 3); });
    // A click here is copied to the CSV page, so switching to CSV keeps the choice. The copy goes
    // one way: a click on the CSV page leaves this box as it is.
    connect(DelimitedAlwaysQualifyFieldsCheckBox, &QCheckBox::clicked, this, [this] {
        CSVAlwaysQualifyFieldsCheckBox->setChecked(
            DelimitedAlwaysQualifyFieldsCheckBox->isChecked());
    });
    // The combos got their first item before the signals were connected, so no signal has hidden
    // the edits yet.
    FieldDelimiterEdit->hide();
    RecordDelimiterEdit->hide();
    // Puts a combo and its optional edit side by side; b may be null, as for the qualifier. The
    // stretch keeps them at the left when the edit is hidden.
    const auto row = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        if (b)
            h->addWidget(b);
        h->addStretch(1);
        return h;
    };
    auto *form = Form();
    form->addRow(QStringLiteral("Field Delimiter:"),
                 row(FieldDelimiterComboBox, FieldDelimiterEdit));
    form->addRow(QStringLiteral("Record Delimiter:"),
                 row(RecordDelimiterComboBox, RecordDelimiterEdit));
    form->addRow(QStringLiteral("Field Qualifier:"), row(FieldQualifierComboBox, nullptr));
    form->addRow(DelimitedAlwaysQualifyFieldsCheckBox);
    return Page("DelimitedOptionsTabSheet", form);
}

QWidget *TExportOptionsForm::BuildHtmlPage()
{
    HTMLPageTitleEdit = Edit("HTMLPageTitleEdit");
    HTMLStyleSheetEdit = Edit("HTMLStyleSheetEdit");
    HTMLTableClassNameEdit = Edit(
        "HTMLTableClassNameEdit",
        "Class name for the Table tag.  The class name will be used in the Embedded Style sheet "
        "if UseGridAlignment is chekced or a vertical alignment is specified.");
    // Allows letters, digits, underscore and hyphen, so a space cannot be typed. The empty text
    // passes too, and OKButtonClick decides whether it is acceptable. A validator guards typing,
    // not setText, so a name from LoadOptions is shown as it was saved. The edit owns the
    // validator.
    HTMLTableClassNameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\p{L}\\p{N}_-]*")), HTMLTableClassNameEdit));
    HTMLTableBorderCheckBox = Check("HTMLTableBorderCheckBox", QStringLiteral("&Table border"));
    HTMLTableBorderCheckBox->setChecked(true);
    HTMLUseGridAlignmentCheckBox =
        Check("HTMLUseGridAlignmentCheckBox", QStringLiteral("&Use grid alignment"),
              "Sets column alignments to match the grid columns");
    // The positions equal the ordinals of THTMLVAlignOption, because LoadOptions and SaveOptions
    // cast between index and enum directly.
    HTMLVAlignComboBox =
        Combo("HTMLVAlignComboBox", {QStringLiteral("Default"), QStringLiteral("Top"),
                                     QStringLiteral("Middle"), QStringLiteral("Bottom")});
    auto *form = Form();
    // The ampersand gives the label a shortcut key, and the form layout makes the edit its buddy,
    // so the key moves the focus there.
    form->addRow(QStringLiteral("&Page Title:"), HTMLPageTitleEdit);
    form->addRow(QStringLiteral("&Style Sheet:"), HTMLStyleSheetEdit);
    form->addRow(QStringLiteral("Table Class Name:"), HTMLTableClassNameEdit);
    form->addRow(HTMLTableBorderCheckBox);
    form->addRow(HTMLUseGridAlignmentCheckBox);
    form->addRow(QStringLiteral("&Vertical Alignment:"), HTMLVAlignComboBox);
    return Page("HTMLOptionsTabSheet", form);
}

QWidget *TExportOptionsForm::BuildXmlPage()
{
    RowSetNameEdit = Edit("RowSetNameEdit");
    auto *form = Form();
    form->addRow(QStringLiteral("Rowset Name:"), RowSetNameEdit);
    return Page("XMLOptionsTabSheet", form);
}

QWidget *TExportOptionsForm::BuildExcelPage()
{
    TemplateFilenameEdit = Edit("TemplateFilenameEdit",
                                "Existing spreadsheet file that you'd like to export data into.");
    TemplateFilenameButton =
        Named(new QPushButton(QStringLiteral("...")), "TemplateFilenameButton");
    TemplateFilenameButton->setMaximumWidth(30);
    connect(TemplateFilenameButton, &QPushButton::clicked, this,
            &TExportOptionsForm::TemplateFilenameEditButtonClick);
    WorksheetNameEdit = Edit("WorksheetNameEdit", "Name of worksheet in the template file that "
                                                  "data will be exported into.");
    ExcelStartCellEdit = Edit("ExcelStartCellEdit", "Spreadsheet Cell reference for placing data "
                                                    "(default is cell A1)");
    ExcelStartCellEdit->setText(QStringLiteral("A1"));
    // Stays empty here; the constructor adds the entries, whose captions come from ExportNames.
    IncludeSQLComboBox = Named(new QComboBox, "IncludeSQLComboBox");
    IncludeSQLComboBox->setToolTip(
        QStringLiteral("Options for including the query text along with the results"));
    ExcelEmptyStringsNullCheckBox =
        Check("ExcelEmptyStringsNullCheckBox", QStringLiteral("Export empty strings as null"),
              "Exports null values for empty strings.");
    // Shown for efExcel alone, though the page is shared by three spreadsheet formats;
    // SetExportFormat switches it.
    ExcelCellByCellCheckBox =
        Check("ExcelCellByCellCheckBox", QStringLiteral("Force cell by cell transfer method"),
              "Generally only used if the standard method fails due to large data size.");
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(TemplateFilenameEdit, 1);
    templateRow->addWidget(TemplateFilenameButton);
    auto *form = Form();
    form->addRow(QStringLiteral("Template Filename:"), templateRow);
    form->addRow(QStringLiteral("Worksheet Name:"), WorksheetNameEdit);
    form->addRow(QStringLiteral("Starting Cell:"), ExcelStartCellEdit);
    form->addRow(QStringLiteral("Include SQL:"), IncludeSQLComboBox);
    form->addRow(ExcelEmptyStringsNullCheckBox);
    form->addRow(ExcelCellByCellCheckBox);
    return Page("ExcelOptionsTabSheet", form);
}

QWidget *TExportOptionsForm::BuildInsertPage()
{
    InsertTableNameEdit = Edit("InsertTableNameEdit",
                               "The name of the table to use in the insert statement.   (Note: "
                               "this option is not saved when save as default is selected).");
    InsertUppercaseKeywordsCheckBox =
        Check("InsertUppercaseKeywordsCheckBox", QStringLiteral("Uppercase Keywords"));
    InsertUseDefaultForNullCheckBox =
        Check("InsertUseDefaultForNullCheckBox",
              QStringLiteral("Use the DEFAULT keyword for null fields"),
              "Writes the keyword DEFAULT instead of NULL for null fields.");
    auto *form = Form();
    form->addRow(QStringLiteral("Table Name:"), InsertTableNameEdit);
    form->addRow(InsertUppercaseKeywordsCheckBox);
    form->addRow(InsertUseDefaultForNullCheckBox);
    return Page("InsertStmtsOptionsTabSheet", form);
}

// Fills the tree with a heading for each family of formats and its formats as leaves. Both levels
// carry a format ordinal, so TopicsTreeViewChange can treat a heading and a leaf alike.
void TExportOptionsForm::BuildTopicTree()
{
    TopicsTreeView->clear();
    struct Node
    {
        const char *root;
        // The format chosen when the heading itself is clicked, for example efExcel for the
        // spreadsheet heading.
        TExportFormat rootData;
        QList<TExportFormat> leaves;
    };
    const Node nodes[] = {
        {"Delimited Formats:", efCSV, {efCSV, efDelimited}},
        {"Spreadsheet Formats:", efExcel, {efExcel, efDirectExcel, efCalc}},
        {"MarkUp/Web Formats:", efHTML, {efHTML, efXML}},
        {"SQL Formats:", efInsertStmts, {efInsertStmts}},
    };
    // While this is set, TopicsTreeViewChange ignores changes of the current item, so filling the
    // tree cannot switch the format.
    FTreeChanging = true;
    for (const Node &n : nodes) {
        auto *root = new QTreeWidgetItem(TopicsTreeView, {QString::fromLatin1(n.root)});
        root->setData(0, Qt::UserRole, int(n.rootData));
        for (TExportFormat f : n.leaves) {
            auto *leaf = new QTreeWidgetItem(root, {ExportNames::ShortName(f)});
            leaf->setData(0, Qt::UserRole, int(f));
        }
    }
    TopicsTreeView->expandAll();
    FTreeChanging = false;
}

void TExportOptionsForm::TopicsTreeViewChange(QTreeWidgetItem *Item)
{
    // There is no current item when the tree is emptied, and a change made by SetExportFormat or
    // BuildTopicTree is not a choice of the user.
    if (FTreeChanging || !Item)
        return;
    SetExportFormat(TExportFormat(Item->data(0, Qt::UserRole).toInt()));
}

// The one place where the format changes, whether from the constructor, LoadOptions or a click in
// the tree. It keeps the page, the captions and the selected leaf in step with FExportFormat.
void TExportOptionsForm::SetExportFormat(TExportFormat Value)
{
    FExportFormat = Value;
    switch (Value) {
    case efCSV:
        FormatOptionsPageControl->setCurrentWidget(CSVOptionsTabSheet);
        break;
    case efDelimited:
        FormatOptionsPageControl->setCurrentWidget(DelimitedOptionsTabSheet);
        break;
    case efHTML:
        FormatOptionsPageControl->setCurrentWidget(HTMLOptionsTabSheet);
        break;
    case efXML:
        FormatOptionsPageControl->setCurrentWidget(XMLOptionsTabSheet);
        break;
    case efExcel:
    case efCalc:
    case efDirectExcel:
        FormatOptionsPageControl->setCurrentWidget(ExcelOptionsTabSheet);
        break;
    case efInsertStmts:
        FormatOptionsPageControl->setCurrentWidget(InsertStmtsOptionsTabSheet);
        break;
    }
    // Hiding a box does not clear it: its state is kept for when the format comes back, and
    // SaveOptions still reads it.
    ExcelCellByCellCheckBox->setVisible(Value == efExcel);
    IncludeHeadersCheckBox->setVisible(Value != efInsertStmts);
    // One part of the long name, split at the opening parenthesis, serves both the group title and
    // the caption for saving defaults.
    const QString name = GetDelimitedField(ExportNames::LongName(Value), QStringLiteral(" ("), 1);
    FormatOptionsGroupBox->setTitle(QStringLiteral("%1 Options").arg(name));
    SaveOptionsAsDefaultCheckBox->setText(
        QStringLiteral("Save options as default for %1 export").arg(name));

    // Selecting the leaf below raises currentItemChanged, which would call back into this method;
    // the flag stops that.
    FTreeChanging = true;
    for (int i = 0; i < TopicsTreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = TopicsTreeView->topLevelItem(i);
        // Looks at leaves and not at headings. After a click on the web heading, which stands for
        // efHTML, the selection therefore moves on to the HTML leaf.
        for (int j = 0; j < root->childCount(); ++j)
            if (root->child(j)->data(0, Qt::UserRole).toInt() == int(Value)) {
                TopicsTreeView->setCurrentItem(root->child(j));
                // The break leaves the inner loop; moving i to the end stops the outer one as
                // well.
                i = TopicsTreeView->topLevelItemCount();
                break;
            }
    }
    FTreeChanging = false;
}

// Takes 0 for all, 1 for the selection and 2 for a range, as TExportOptions does. The buttons
// share a parent and exclude each other, so checking one unchecks the one before.
void TExportOptionsForm::SetDataToExport(int Value)
{
    FDataToExport = Value;
    AllRadioButton->setChecked(Value == 0);
    CurrentSelectionRadioButton->setChecked(Value == 1);
    SpecificRangeRadioButton->setChecked(Value == 2);
    UpdateSpecificRangeControls();
}

void TExportOptionsForm::UpdateSpecificRangeControls()
{
    // The range controls are hidden as well as disabled outside range mode. Their values stay, so
    // returning to the range shows the same numbers.
    const bool on = FDataToExport == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{StartRowEdit, EndRowEdit, StartColumnEdit,
                                                       EndColumnEdit}) {
        w->setEnabled(on);
        w->setVisible(on);
    }
    for (QLabel *l : FRangeLabels) {
        l->setEnabled(on);
        l->setVisible(on);
    }
}

void TExportOptionsForm::EnableExportSelectionOption(bool Enabled)
{
    CurrentSelectionRadioButton->setEnabled(Enabled);
    // A selection that is no longer on offer cannot stay chosen, so the choice falls back to all
    // data. Enabling the option again does not bring it back.
    if (!Enabled && FDataToExport == 1)
        SetDataToExport(0);
}

// Keeps the text in the field and shows it in the controls. A semicolon selects index 1 and
// empties the edit; a vertical bar matches no fixed entry, so index 4 is chosen and the edit shows
// the bar.
void TExportOptionsForm::SetFieldDelimiter(const QString &Value)
{
    FFieldDelimiter = Value;
    int index = 4;
    if (Value == u",")
        index = 0;
    else if (Value == u";")
        index = 1;
    else if (Value == u" ")
        index = 2;
    else if (Value == u"\t")
        index = 3;
    FieldDelimiterComboBox->setCurrentIndex(index);
    FieldDelimiterEdit->setText(index == 4 ? Value : QString());
    // Needed when the index did not change, because the combo then sends no signal to show or hide
    // the edit.
    FieldDelimiterEdit->setVisible(index == 4);
}

// Works like SetFieldDelimiter with three fixed line ends. CR LF is compared as a pair, so it
// gives index 0, while a lone LF gives 2 and any other text goes to the edit.
void TExportOptionsForm::SetRecordDelimiter(const QString &Value)
{
    FRecordDelimiter = Value;
    int index = 3;
    if (Value == u"\r\n")
        index = 0;
    else if (Value == u"\r")
        index = 1;
    else if (Value == u"\n")
        index = 2;
    RecordDelimiterComboBox->setCurrentIndex(index);
    RecordDelimiterEdit->setText(index == 3 ? Value : QString());
    RecordDelimiterEdit->setVisible(index == 3);
}

// Reduces the value to the three choices of the combo: empty means none, a single quote stays, and
// anything else becomes the double quote. A saved vertical bar would thus turn into a double
// quote.
void TExportOptionsForm::SetFieldQualifier(const QString &Value)
{
    if (Value.isEmpty()) {
        FFieldQualifier.clear();
        FieldQualifierComboBox->setCurrentIndex(0);
    } else if (Value == u"'") {
        FFieldQualifier = Value;
        FieldQualifierComboBox->setCurrentIndex(2);
    } else {
        FFieldQualifier = QStringLiteral("\"");
        FieldQualifierComboBox->setCurrentIndex(1);
    }
}

// A value past the last row is ignored and the old start stays: with 50 rows, 80 changes nothing.
// The maximum must therefore be known before a saved range is loaded.
void TExportOptionsForm::SetSpecificRangeStartRow(int Value)
{
    if (Value > FMaxRows)
        return;
    FStartRow = Value;
    StartRowEdit->setValue(Value);
}

void TExportOptionsForm::SetSpecificRangeEndRow(int Value)
{
    if (Value > FMaxRows)
        return;
    FEndRow = Value;
    EndRowEdit->setValue(Value);
}

// The column limit works like the row limit, with FMaxCols as the bound.
void TExportOptionsForm::SetSpecificRangeStartColumn(int Value)
{
    if (Value > FMaxCols)
        return;
    FStartCol = Value;
    StartColumnEdit->setValue(Value);
}

void TExportOptionsForm::SetSpecificRangeEndColumn(int Value)
{
    if (Value > FMaxCols)
        return;
    FEndCol = Value;
    EndColumnEdit->setValue(Value);
}

// Sets the limit of both row boxes and moves the end to the last row, so the range reaches the
// bottom of the grid by default. Calling it after LoadOptions would overwrite a loaded end row.
void TExportOptionsForm::SetSpecificRangeMaxRows(int Value)
{
    // An empty grid still gives a maximum of 1, which keeps the range of the boxes, starting at 1,
    // valid.
    FMaxRows = qMax(1, Value);
    StartRowEdit->setMaximum(FMaxRows);
    EndRowEdit->setMaximum(FMaxRows);
    FEndRow = FMaxRows;
    EndRowEdit->setValue(FMaxRows);
}

// The same for columns: the end moves to the last column, and 0 columns count as 1.
void TExportOptionsForm::SetSpecificRangeMaxColumns(int Value)
{
    FMaxCols = qMax(1, Value);
    StartColumnEdit->setMaximum(FMaxCols);
    EndColumnEdit->setMaximum(FMaxCols);
    FEndCol = FMaxCols;
    EndColumnEdit->setValue(FMaxCols);
}

// Copies the settings into the controls, and through the setters into the fields behind them. The
// file name and encoding are not taken over; they come from the file prompt.
void TExportOptionsForm::LoadOptions(const TExportOptions &o)
{
    SetExportFormat(o.CurrentExportFormat);
    SetDataToExport(o.DataToExport);
    IncludeHeadersCheckBox->setChecked(o.IncludeColumnHeaders);
    // The two pages have a box each for the same option, so both start with the same state.
    CSVAlwaysQualifyFieldsCheckBox->setChecked(o.AlwaysQualifyFields);
    DelimitedAlwaysQualifyFieldsCheckBox->setChecked(o.AlwaysQualifyFields);
    CSVUseSemicolonCheckBox->setChecked(o.CSVUseSemiColon);
    SetFieldDelimiter(o.FieldDelimiter);
    SetRecordDelimiter(o.RecordDelimiter);
    SetFieldQualifier(o.FieldQualifier);
    HTMLUseGridAlignmentCheckBox->setChecked(o.HTMLUseGridAlignment);
    HTMLTableBorderCheckBox->setChecked(o.HTMLTableBorder);
    HTMLPageTitleEdit->setText(o.HTMLPageTitle);
    // An ordinal with no entry in the combo leaves the current choice standing.
    if (o.HTMLVerticalAlignment >= 0 && o.HTMLVerticalAlignment <= 3)
        HTMLVAlignComboBox->setCurrentIndex(int(o.HTMLVerticalAlignment));
    HTMLStyleSheetEdit->setText(o.HTMLStyleSheet);
    HTMLTableClassNameEdit->setText(o.HTMLTableClassName);
    RowSetNameEdit->setText(o.XMLRowSetName);
    TemplateFilenameEdit->setText(o.SpreadTemplateFileName);
    WorksheetNameEdit->setText(o.SpreadWorksheetName);
    ExcelEmptyStringsNullCheckBox->setChecked(o.SpreadExportEmptyStringsAsNull);
    ExcelCellByCellCheckBox->setChecked(o.SpreadForceCellByCellTransferMethod);
    ExcelStartCellEdit->setText(o.SpreadStartCell);
    // Searched by caption; when it is not found, findText gives -1 and the present entry stays.
    const int sql =
        IncludeSQLComboBox->findText(ExportNames::IncludeSQLCaption(o.SpreadIncludeSQL));
    if (sql >= 0)
        IncludeSQLComboBox->setCurrentIndex(sql);
    InsertTableNameEdit->setText(o.InsertTableName);
    InsertUppercaseKeywordsCheckBox->setChecked(o.InsertUppercaseKeywords);
    InsertUseDefaultForNullCheckBox->setChecked(o.InsertUseDefaultForNull);
    // Zero means that no limit was given, since rows and columns count from 1. With 50 rows and an
    // end row of 0, the end stays at 50 as set by SetSpecificRangeMaxRows.
    if (o.SpecificRangeStartRow != 0)
        SetSpecificRangeStartRow(o.SpecificRangeStartRow);
    if (o.SpecificRangeEndRow != 0)
        SetSpecificRangeEndRow(o.SpecificRangeEndRow);
    if (o.SpecificRangeStartColumn != 0)
        SetSpecificRangeStartColumn(o.SpecificRangeStartColumn);
    if (o.SpecificRangeEndColumn != 0)
        SetSpecificRangeEndColumn(o.SpecificRangeEndColumn);
}

// Most values are read from the controls, but the delimiters, the qualifier and the range come
// from the fields. TakeControls must have run for the user's latest edits of those to be included,
// which OKButtonClick sees to.
void TExportOptionsForm::SaveOptions(TExportOptions &o) const
{
    o.CurrentExportFormat = FExportFormat;
    o.DataToExport = FDataToExport;
    o.IncludeColumnHeaders = IncludeHeadersCheckBox->isChecked();
    // Two pages have this option, so the box of the active format counts. For HTML or any other
    // format the result is false, even if both boxes are checked.
    o.AlwaysQualifyFields = FExportFormat == efCSV ? CSVAlwaysQualifyFieldsCheckBox->isChecked()
                            : FExportFormat == efDelimited
                                ? DelimitedAlwaysQualifyFieldsCheckBox->isChecked()
                                : false;
    o.CSVUseSemiColon = CSVUseSemicolonCheckBox->isChecked();
    o.FieldDelimiter = FFieldDelimiter;
    o.RecordDelimiter = FRecordDelimiter;
    o.FieldQualifier = FFieldQualifier;
    o.HTMLUseGridAlignment = HTMLUseGridAlignmentCheckBox->isChecked();
    o.HTMLTableBorder = HTMLTableBorderCheckBox->isChecked();
    o.HTMLPageTitle = HTMLPageTitleEdit->text();
    // A combo without a current entry reports -1, which becomes 0, the default alignment.
    o.HTMLVerticalAlignment = THTMLVAlignOption(qMax(0, HTMLVAlignComboBox->currentIndex()));
    o.HTMLStyleSheet = HTMLStyleSheetEdit->text();
    o.HTMLTableClassName = HTMLTableClassNameEdit->text();
    o.XMLRowSetName = RowSetNameEdit->text();
    o.SpreadTemplateFileName = TemplateFilenameEdit->text();
    o.SpreadWorksheetName = WorksheetNameEdit->text();
    o.SpreadExportEmptyStringsAsNull = ExcelEmptyStringsNullCheckBox->isChecked();
    o.SpreadForceCellByCellTransferMethod = ExcelCellByCellCheckBox->isChecked();
    // An empty cell reference means A1, also when SaveOptions runs without TakeControls, which
    // puts A1 into the edit itself.
    o.SpreadStartCell =
        ExcelStartCellEdit->text().isEmpty() ? QStringLiteral("A1") : ExcelStartCellEdit->text();
    // Without a current entry the data is invalid and converts to 0, the first ordinal.
    o.SpreadIncludeSQL = TIncludeSQLOption(qMax(0, IncludeSQLComboBox->currentData().toInt()));
    o.InsertTableName = InsertTableNameEdit->text();
    o.InsertUppercaseKeywords = InsertUppercaseKeywordsCheckBox->isChecked();
    o.InsertUseDefaultForNull = InsertUseDefaultForNullCheckBox->isChecked();
    o.SpecificRangeStartRow = FStartRow;
    o.SpecificRangeEndRow = FEndRow;
    o.SpecificRangeStartColumn = FStartCol;
    o.SpecificRangeEndColumn = FEndCol;
}

// The reverse of the setters: turns combo positions and typed text back into the field values. It
// runs first in OKButtonClick, before anything reads those fields.
void TExportOptionsForm::TakeControls()
{
    static const QString fieldDelims[] = {QStringLiteral(","), QStringLiteral(";"),
                                          QStringLiteral(" "), QStringLiteral("\t")};
    const int fd = FieldDelimiterComboBox->currentIndex();
    // Positions 0 to 3 pick from the table, so 3 gives a tab. Position 4, or no position at all,
    // takes the typed text, which may be empty.
    FFieldDelimiter = fd >= 0 && fd < 4 ? fieldDelims[fd] : FieldDelimiterEdit->text();
    static const QString recordDelims[] = {QStringLiteral("\r\n"), QStringLiteral("\r"),
                                           QStringLiteral("\n")};
    const int rd = RecordDelimiterComboBox->currentIndex();
    FRecordDelimiter = rd >= 0 && rd < 3 ? recordDelims[rd] : RecordDelimiterEdit->text();
    const int q = FieldQualifierComboBox->currentIndex();
    // Index 0 and a missing selection both give an empty text, meaning no qualifier.
    FFieldQualifier = q == 1 ? QStringLiteral("\"") : q == 2 ? QStringLiteral("'") : QString();
    if (ExcelStartCellEdit->text().isEmpty())
        ExcelStartCellEdit->setText(QStringLiteral("A1"));
    // Read even when no range is chosen, so the numbers survive in the options. The boxes share
    // their maximum with the setters' check, so a value the user can enter is not turned away.
    SetSpecificRangeStartRow(StartRowEdit->value());
    SetSpecificRangeEndRow(EndRowEdit->value());
    SetSpecificRangeStartColumn(StartColumnEdit->value());
    SetSpecificRangeEndColumn(EndColumnEdit->value());
}

// The order matters: fields are taken over first, then the input is checked, then the file is
// asked for, and only after that are defaults saved and the dialog accepted. An early return
// leaves the dialog open with nothing saved.
void TExportOptionsForm::OKButtonClick()
{
    TakeControls();
    // Alignments are written as style rules for the table's class, so they need a class name. An
    // alignment of Middle, index 2, with an empty name stops here; Default, index 0, without grid
    // alignment does not.
    if (FExportFormat == efHTML &&
        (HTMLUseGridAlignmentCheckBox->isChecked() || HTMLVAlignComboBox->currentIndex() > 0) &&
        HTMLTableClassNameEdit->text().isEmpty()) {
        ShowMessageDialog(QStringLiteral("A Table Class Name must be specified when either Use "
                                         "Grid Alignment is checked or a Vertical Alignment is "
                                         "specified."),
                          mtError, {mbOK}, mbOK, this);
        return;
    }
    if (FExportFormat == efInsertStmts && InsertTableNameEdit->text().isEmpty()) {
        ShowMessageDialog(
            QStringLiteral("A Table Name must be specified when exporting to Insert Statements."),
            mtError, {mbOK}, mbOK, this);
        return;
    }
    // For efExcel and efCalc no file is asked for, as the condition ends before the prompt. For
    // the other formats, efDirectExcel included, cancelling the prompt returns to the dialog.
    if (FExportFormat != efExcel && FExportFormat != efCalc && !PromptForExportFilename())
        return;
    if (SaveOptionsAsDefaultCheckBox->isChecked())
        SaveOptionsAsDefault();
    accept();
}

// The earlier encoding is offered as the preselected one. On cancel, name and encoding keep their
// values.
bool TExportOptionsForm::PromptForExportFilename()
{
    return PromptForExportFile(this, FExportFormat, FExportFilename, FExportFileEncoding);
}

// Saves the options of the current format only, so defaults for the other formats stay as they
// were. The values go through SaveOptions, which applies the same fallbacks as a real export.
void TExportOptionsForm::SaveOptionsAsDefault()
{
    TExportOptionHandler &h = *GetExportOptionHandler();
    const auto set = [&h](const char *name, const QString &value) {
        h.SetOption(QString::fromLatin1(name), value);
    };
    // Typed parameters pick the overload of SetOption: set passes text and flag passes a bool, so
    // a character pointer cannot end up as a bool by mistake.
    const auto flag = [&h](const char *name, bool value) {
        h.SetOption(QString::fromLatin1(name), value);
    };
    TExportOptions o;
    SaveOptions(o);
    // Shared by all formats and therefore stored outside the switch, even for insert statements,
    // where its box is hidden.
    flag("IncludeColumnHeaders", o.IncludeColumnHeaders);
    switch (FExportFormat) {
    case efCSV:
        // CSV and delimited text share this key, so saving it for one also changes the default of
        // the other.
        flag("AlwaysQualifyFields", o.AlwaysQualifyFields);
        flag("CSVUseSemiColon", o.CSVUseSemiColon);
        break;
    case efDelimited:
        flag("AlwaysQualifyFields", o.AlwaysQualifyFields);
        set("FieldDelimiter", o.FieldDelimiter);
        set("RecordDelimiter", o.RecordDelimiter);
        set("FieldQualifier", o.FieldQualifier);
        break;
    case efHTML:
        set("HTMLPageTitle", o.HTMLPageTitle);
        set("HTMLStyleSheet", o.HTMLStyleSheet);
        flag("HTMLTableBorder", o.HTMLTableBorder);
        flag("HTMLUseGridAlignment", o.HTMLUseGridAlignment);
        set("HTMLTableClassName", o.HTMLTableClassName);
        // Stored as an ordinal from 0 to 3, the range LoadExportOptionsFromRegistry accepts when
        // it reads the value back.
        h.SetOption(QStringLiteral("HTMLVerticalAlignment"), int(o.HTMLVerticalAlignment));
        break;
    case efXML:
        set("XMLRowSetName", o.XMLRowSetName);
        break;
    case efExcel:
    case efCalc:
    case efDirectExcel:
        set("SpreadsheetTemplateFileName", o.SpreadTemplateFileName);
        set("SpreadsheetWorksheetName", o.SpreadWorksheetName);
        flag("SpreadsheetExportEmptyStringsAsNull", o.SpreadExportEmptyStringsAsNull);
        flag("SpreadsheetForceCellByCellTransferMethod", o.SpreadForceCellByCellTransferMethod);
        set("SpreadsheetStartCell", o.SpreadStartCell);
        // Also stored as an ordinal, not as the caption, so the saved value does not depend on the
        // wording in the list.
        h.SetOption(QStringLiteral("SpreadsheetIncludeSQL"), int(o.SpreadIncludeSQL));
        break;
    case efInsertStmts:
        flag("InsertUppercaseKeywords", o.InsertUppercaseKeywords);
        flag("InsertUseDefaultForNull", o.InsertUseDefaultForNull);
        break;
    }
    // Done once, after the options have been set in the handler.
    h.SaveToRegistry(false);
}

// Lets the user pick the template workbook. Cancelling leaves the edit as it was.
void TExportOptionsForm::TemplateFilenameEditButtonClick()
{
    TOpenFileDialogManager &d = LocalOpenFileDialogManager;
    // The dialog manager is a member and lives as long as the form, so its settings are made again
    // for each click.
    d.UseEncoding = false;
    d.SetFileTypeList(QStringLiteral("All Files (*.*)|*.*"));
    d.SetDefaultExtension(QString());
    d.SetFileName(QString());
    // Opens in the folder of the present template: for /data/t.xlsx that is /data. A relative name
    // is resolved against the working directory, and with an empty edit no folder is set.
    const QString current = TemplateFilenameEdit->text();
    if (!current.isEmpty())
        d.SetDefaultFolder(QFileInfo(current).absolutePath());
    // The name keeps its letter case: file names are case-sensitive here.
    if (d.Execute(this))
        TemplateFilenameEdit->setText(d.FileName());
}
