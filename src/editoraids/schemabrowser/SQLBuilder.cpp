/*
 * Runs the schema browser panel: an upper list of database objects and a lower list of details for
 * the selected one. A refresh queues a metadata request with the host; the result passes through
 * ObjectListLoaded and, for result sets, the list builder and ObjectListBuilt, into FullList.
 * DisplayList is the part of it on show, and the table model asks for cell texts by row when it
 * draws. Serial numbers drop answers that come too late, and cancel events stop loads. IgnoreClick
 * silences the check box handlers while code sets their state.
 */
#include "SQLBuilder.h"

#include "AliasKeyValidator.h"
#include "SchemaBrowserHost.h"
#include "SchemaCaptions.h"
#include "SchemaObjectModel.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "querytab/tabform/TabInfoInterface.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("MainForm");
const QString kSplitName = QStringLiteral("SQLBSizer1Percent");

// The order here is the order in the type box. FillTypeBox finds zolTables by its ordinal, so
// reordering does not change the preselected kind.
const TKvMetaType kKinds[] = {zolDatabaseInfo, zolCatalogs, zolSchemas, zolTables, zolSProcs};

TBaseOptionHandler *Options()
{
    return GetOptionHandler();
}

QString OptionText(const QString &Name)
{
    return Options() ? Options()->GetOption(Name) : QString();
}

// Unless the option is absent or "0".
bool OptionOn(const QString &Name)
{
    return Options() && Options()->Exists(Name) && Options()->GetOption(Name) != QLatin1String("0");
}

} // namespace

// Builds the panel without loading anything; RefreshSQLBuilder does the first load. The font must
// be set before BuildWidgets, which derives the row height from it, and the widgets must exist
// before BuildMenus, which hangs its menu on OptionsButton.
TSQLBuilder::TSQLBuilder(ISchemaBrowserHost &Host, ITabInfoInterface &TabInfo, QWidget *parent)
    : QWidget(parent), FHost(Host), TabInfoInterface(TabInfo),
      FBuilder(new TSchemaListBuilder(this))
{
    setObjectName(QStringLiteral("SQLBuilder"));
    // Held as a replaceable function, so the modifier state that eventFilter sees can be supplied
    // from elsewhere.
    KeyState = [] { return QApplication::keyboardModifiers(); };
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() + 1);
    setFont(f);
    BuildWidgets();
    BuildMenus();
    FillTypeBox();
    CheckCaseItem();
}

TSQLBuilder::~TSQLBuilder()
{
    // Signals both loads first, so that work still under way can stop early instead of running on
    // for a panel that is going away.
    if (FListCancel)
        FListCancel->SetEvent();
    if (FDetailCancel)
        FDetailCancel->SetEvent();
    CurrentObj.reset();
    if (TBaseOptionHandler *o = Options()) {
        // The child widgets still exist here, as QWidget's destructor deletes them later, so their
        // state can be read. "1" and "0" are the forms OptionOn reads back in showEvent.
        const auto store = [o](const char *name, const QCheckBox *box) {
            const QString n = QString::fromLatin1(name);
            o->SetOption(n, box->isChecked() ? "1" : "0");
            o->WriteSingleOptionToRegistry(n);
        };
        store("SbUseSchema", UseSchemaCheckBox);
        store("SbUseAlias", UseAliasCheckBox);
        store("SbShowSys", ShowSysTablesCheckBox);
    }
    const QList<int> sizes = BuilderSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Before the first show the sizes do not reflect a real layout and would overwrite the stored
    // share. Sizes of 300 and 200 store 300 * 100 / 500 = 60, the upper part's percentage.
    if (FShownOnce && total > 0 && GetAppManager().StoresWindowLayout())
        GetAppManager().WriteInteger(kSection, kSplitName, sizes.value(0) * 100 / total);
}

void TSQLBuilder::BuildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    BuilderSplitter = new QSplitter(Qt::Vertical, this);
    BuilderSplitter->setHandleWidth(6);
    BuilderSplitter->setChildrenCollapsible(false);
    outer->addWidget(BuilderSplitter);

    auto *upper = new QWidget(BuilderSplitter);
    auto *ul = new QVBoxLayout(upper);
    ul->setContentsMargins(2, 2, 2, 2);
    ul->setSpacing(2);
    // The two boxes line up, with the options button and "Sys" beside them.
    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Schema:"), upper), 0, 0);
    ShowSchemaComboBox = new QComboBox(upper);
    ShowSchemaComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ShowSchemaComboBox->setMinimumContentsLength(8);
    boxes->addWidget(ShowSchemaComboBox, 0, 1);
    OptionsButton = new QToolButton(upper);
    OptionsButton->setText(QString(QChar(0x2699)));
    OptionsButton->setPopupMode(QToolButton::InstantPopup);
    boxes->addWidget(OptionsButton, 0, 2);
    Label2 = new QLabel(QStringLiteral("Show:"), upper);
    // Label2 has no click signal of its own; the filter lets a Ctrl+click on it open the
    // diagnostics.
    Label2->installEventFilter(this);
    boxes->addWidget(Label2, 1, 0);
    ShowTypeComboBox = new QComboBox(upper);
    boxes->addWidget(ShowTypeComboBox, 1, 1);
    ShowSysTablesCheckBox = new QCheckBox(QStringLiteral("Sys"), upper);
    ShowSysTablesCheckBox->setToolTip(QStringLiteral("Show System Tables/Views"));
    boxes->addWidget(ShowSysTablesCheckBox, 1, 2);
    boxes->setColumnStretch(1, 1);
    ul->addLayout(boxes);

    ObjVListView = new QTableView(upper);
    FModel = new TSchemaObjectModel(ObjVListView);
    // The model stores no texts but asks for each cell when needed, so a changed caption rule
    // needs only a model reset and no new load.
    FModel->SetCellText([this](int r, int c) { return CellText(r, c); });
    FModel->SetTipText([this](int r, int) { return ObjectTip(r); });
    ObjVListView->setModel(FModel);
    ObjVListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ObjVListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ObjVListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ObjVListView->setShowGrid(false);
    ObjVListView->setWordWrap(false);
    ObjVListView->verticalHeader()->hide();
    ObjVListView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ObjVListView->horizontalHeader()->setHighlightSections(false);
    ObjVListView->horizontalHeader()->setStretchLastSection(true);
    ObjVListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both the view and its viewport are watched, because key presses arrive at the view and mouse
    // presses at the viewport.
    ObjVListView->installEventFilter(this);
    ObjVListView->viewport()->installEventFilter(this);
    ul->addWidget(ObjVListView, 1);
    auto *row3 = new QHBoxLayout;
    UseSchemaCheckBox = new QCheckBox(QStringLiteral("Use Schema"), upper);
    UseSchemaCheckBox->setToolTip(QStringLiteral("Include schema in table name."));
    row3->addWidget(UseSchemaCheckBox);
    TableSearchEdit = new QLineEdit(upper);
    TableSearchEdit->setToolTip(QStringLiteral("Search the list above"));
    TableSearchEdit->setPlaceholderText(QStringLiteral("TableSearch"));
    QAction *search = TableSearchEdit->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    row3->addWidget(TableSearchEdit, 1);
    ul->addLayout(row3);

    auto *lower = new QWidget(BuilderSplitter);
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(2, 2, 2, 2);
    ll->setSpacing(2);
    DetailsListView = new QTreeWidget(lower);
    DetailsListView->setRootIsDecorated(false);
    DetailsListView->setUniformRowHeights(true);
    DetailsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DetailsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DetailsListView->setContextMenuPolicy(Qt::CustomContextMenu);
    DetailsListView->header()->setSectionsClickable(true);
    DetailsListView->header()->setStretchLastSection(true);
    DetailsListView->installEventFilter(this);
    DetailsListView->viewport()->installEventFilter(this);
    ll->addWidget(DetailsListView, 1);
    AliasPanel = new QWidget(lower);
    auto *al = new QHBoxLayout(AliasPanel);
    al->setContentsMargins(0, 0, 0, 0);
    UseAliasCheckBox = new QCheckBox(QStringLiteral("Use Alias"), AliasPanel);
    UseAliasCheckBox->setToolTip(QStringLiteral("Add table alias to column name (if defined)"));
    al->addWidget(UseAliasCheckBox);
    AliasEdit = new QLineEdit(AliasPanel);
    AliasEdit->setToolTip(QStringLiteral("Type an alias to use it temporarily.  Click the accept "
                                         "button to make it persistent."));
    AliasEdit->setPlaceholderText(QStringLiteral("Alias"));
    AliasEdit->setValidator(new TAliasKeyValidator(AliasEdit));
    QAction *accept = AliasEdit->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                           QLineEdit::TrailingPosition);
    accept->setToolTip(QStringLiteral("Save this alias for the selected table."));
    al->addWidget(AliasEdit, 1);
    ll->addWidget(AliasPanel);
    // Stays hidden until RefreshSQLBuilder has run with a connection.
    AliasPanel->hide();

    // Any index change starts a load, including one made by code. Functions that refill either box
    // therefore block its signals.
    connect(ShowSchemaComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RefreshObjectView(); });
    connect(ShowTypeComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RefreshObjectView(); });
    // A toggle filters the list already loaded; the server is not asked again.
    connect(ShowSysTablesCheckBox, &QCheckBox::toggled, this, [this] {
        if (!IgnoreClick)
            FillObjectListView();
    });
    connect(UseSchemaCheckBox, &QCheckBox::toggled, this, [this] {
        if (!IgnoreClick)
            FillObjectListView();
    });
    connect(UseAliasCheckBox, &QCheckBox::toggled, this, [this] {
        if (!IgnoreClick)
            RefreshDetailView();
    });
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Only tables and procedures have details that depend on the selected row.
    connect(ObjVListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const TKvMetaType kind = GetSelectedMetaType();
        if (SelectedObject() && (kind == zolTables || kind == zolSProcs))
            RefreshDetailView();
    });
    connect(ObjVListView, &QTableView::doubleClicked, this, [this] { PasteSelectedObject(); });
    connect(ObjVListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { ShowObjectMenu(p); });
    connect(DetailsListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { PasteSelectedColumnName(); });
    connect(DetailsListView->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortDetails(c); });
    connect(DetailsListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { ShowDetailMenu(p); });
    connect(TableSearchEdit, &QLineEdit::returnPressed, this, [this] { TableSearch(); });
    connect(search, &QAction::triggered, this, [this] { TableSearch(); });
    connect(AliasEdit, &QLineEdit::textChanged, this, [this] { AliasEditChange(); });
    connect(AliasEdit, &QLineEdit::returnPressed, this, [this] { AliasEditButtonClick(); });
    connect(accept, &QAction::triggered, this, [this] { AliasEditButtonClick(); });
}

// Fills the options menu and the detail menu. FObjectMenu is only created here, without entries.
void TSQLBuilder::BuildMenus()
{
    SBMenuPopupMenu = new QMenu(this);
    connect(SBMenuPopupMenu->addAction(QStringLiteral("Refresh")), &QAction::triggered, this,
            [this] {
                // The host is asked to refresh only while connected, but the panel is rebuilt
                // either way; without a connection that leaves it empty.
                if (FHost.Connected())
                    FHost.RefreshCurrentSchema();
                RefreshSQLBuilder();
            });
    QMenu *caseMenu = SBMenuPopupMenu->addMenu(QStringLiteral("Identifier Case"));
    FCaseGroup = new QActionGroup(this);
    FCaseGroup->setExclusive(true);
    const char *names[] = {"UpperCase", "LowerCase", "Unchanged"};
    // Tags 1 to 3 stand for upper, lower and unchanged. IdentCaseClick and CheckCaseItem use the
    // same numbers, so the three must change together.
    for (int tag = 1; tag <= 3; ++tag) {
        QAction *a = caseMenu->addAction(QString::fromLatin1(names[tag - 1]));
        a->setCheckable(true);
        a->setData(tag);
        FCaseGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { IdentCaseClick(tag); });
    }
    SBMenuPopupMenu->addSeparator();
    connect(SBMenuPopupMenu->addAction(QStringLiteral("Stop Loading")), &QAction::triggered, this,
            [this] { StopLoading(); });
    OptionsButton->setMenu(SBMenuPopupMenu);

    DetailPopupMenu = new QMenu(this);
    connect(DetailPopupMenu->addAction(QStringLiteral("Copy to clipboard")), &QAction::triggered,
            this, [this] { CopyColumnToClip(); });
    DetailPopupMenu->addSeparator();
    connect(
        DetailPopupMenu->addAction(QStringLiteral("Paste comma list of columns into current tab")),
        &QAction::triggered, this, [this] { PasteColumnListToTab(); });
    connect(
        DetailPopupMenu->addAction(QStringLiteral("Paste formatted column list into current tab")),
        &QAction::triggered, this, [this] { PasteFormattedColumnsToTab(); });
    DetailPopupMenu->addSeparator();
    connect(DetailPopupMenu->addAction(QStringLiteral("Put comma list of columns onto clipboard")),
            &QAction::triggered, this, [this] { CopyColumnsToClip(); });

    FObjectMenu = new QMenu(this);
}

// Refills the box and goes back to tables. With signals blocked, clearing, adding and selecting
// start no load, so the caller decides when to call RefreshObjectView.
void TSQLBuilder::FillTypeBox()
{
    const QSignalBlocker block(ShowTypeComboBox);
    ShowTypeComboBox->clear();
    for (TKvMetaType kind : kKinds)
        ShowTypeComboBox->addItem(GetMetaTypeDisplayName(kind), GetMetaTypeOrdinal(kind));
    ShowTypeComboBox->setCurrentIndex(ShowTypeComboBox->findData(GetMetaTypeOrdinal(zolTables)));
}

// Ticks the menu entry that matches the stored option. An absent or unknown value gives tag 0,
// which no entry carries, so none is ticked. setChecked does not emit triggered, so this does not
// lead back into IdentCaseClick.
void TSQLBuilder::CheckCaseItem()
{
    const QString v = OptionText(QStringLiteral("TableCasePastes"));
    const int tag = v == QLatin1String("Uppercase")   ? 1
                    : v == QLatin1String("Lowercase") ? 2
                    : v == QLatin1String("Unchanged") ? 3
                                                      : 0;
    for (QAction *a : FCaseGroup->actions())
        a->setChecked(a->data().toInt() == tag);
}

void TSQLBuilder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Stored settings are applied on the first show only; later shows keep what the user has
    // changed since.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // Keeps the share between 5 and 95 so that neither part vanishes. With the default of 60 and a
    // height of 500 the parts get 300 and 200.
    const int percent = qBound(5, GetAppManager().ReadInteger(kSection, kSplitName, 60), 95);
    const int h = qMax(100, BuilderSplitter->height());
    BuilderSplitter->setSizes({h * percent / 100, h * (100 - percent) / 100});
    // Ticking a box emits toggled; the flag keeps those handlers from refilling the lists three
    // times during the restore.
    IgnoreClick = true;
    UseSchemaCheckBox->setChecked(OptionOn(QStringLiteral("SbUseSchema")));
    UseAliasCheckBox->setChecked(OptionOn(QStringLiteral("SbUseAlias")));
    ShowSysTablesCheckBox->setChecked(OptionOn(QStringLiteral("SbShowSys")));
    IgnoreClick = false;
    if (width() < 20)
        resize(50, height());
}

// Returns zolNone when the box has no current entry or its data is no valid kind;
// RefreshObjectView then loads nothing.
TKvMetaType TSQLBuilder::GetSelectedMetaType() const
{
    const QVariant v = ShowTypeComboBox->currentData();
    if (!v.isValid() || !IsValidMetaType(v.toInt()))
        return zolNone;
    return TKvMetaType(v.toInt());
}

// Empties both lists and the alias box but leaves the serials alone. ObjectListLoaded relies on
// that: it clears the old contents while its own request must remain the current one.
void TSQLBuilder::ClearListContents()
{
    DetailsListView->clear();
    SetDetailColumns({QString()});
    FModel->Reset({}, 0);
    // DisplayList holds pointers to objects, so it is emptied before FullList, from which it was
    // made.
    DisplayList.clear();
    FullList.clear();
    FListCaptions.clear();
    CurrentObj.reset();
    IgnoreClick = true;
    AliasEdit->clear();
    IgnoreClick = false;
}

void TSQLBuilder::ClearLists()
{
    // Loads under way belong to the lists just emptied.
    ++FListSerial;
    ++FDetailSerial;
    ClearListContents();
}

void TSQLBuilder::Disconnect()
{
    ClearLists();
    ClearSchemaBox();
}

void TSQLBuilder::ClearSchemaBox()
{
    // The schemas belong to the session that listed them.
    const QSignalBlocker block(ShowSchemaComboBox);
    ShowSchemaComboBox->clear();
}

// Signals the loads without changing the serials. The answers therefore still count as current,
// and the list can report that loading was stopped, unlike a load replaced by RefreshObjectView,
// which ends silently.
void TSQLBuilder::StopLoading()
{
    if (FListCancel)
        FListCancel->SetEvent();
    if (FDetailCancel)
        FDetailCancel->SetEvent();
}

// Rebuilds the panel for the present session: empties everything, then fills the schema box and
// loads the object list. Without a connection it stops after the emptying.
void TSQLBuilder::RefreshSQLBuilder()
{
    ClearLists();
    FillTypeBox();
    CheckCaseItem();
    ClearSchemaBox();
    if (!FHost.Connected())
        return;
    {
        const QSignalBlocker block(ShowSchemaComboBox);
        QStringList schemas = FHost.SchemaList();
        // Names that differ only in ASCII case compare equal, and the stable sort keeps them in
        // the order the host gave.
        std::stable_sort(schemas.begin(), schemas.end(), [](const QString &a, const QString &b) {
            return SchemaObjectLists::CompareTextAscii(a, b) < 0;
        });
        ShowSchemaComboBox->addItem(QString());
        ShowSchemaComboBox->addItems(schemas);
        const QString current = FHost.Schema();
        // Entry 0 is the blank one, so a schema at position 1 of the sorted list is entry 2 of the
        // box. Adding to an empty box makes entry 0 current, which is why -1 is set explicitly
        // when the session's schema is unknown; RefreshObjectView then falls back to the host's
        // schema.
        const int at = current.isEmpty() ? -1 : int(schemas.indexOf(current));
        ShowSchemaComboBox->setCurrentIndex(at < 0 ? -1 : at + 1);
    }
    // The boxes were filled with their signals blocked, so this is the one load for the whole
    // refresh.
    RefreshObjectView();
    AliasPanel->show();
}

// Drops the present list and queues a load for the chosen kind and schema. The serial goes up
// before the checks, so even a call that loads nothing makes an earlier answer obsolete.
void TSQLBuilder::RefreshObjectView()
{
    ++FListSerial;
    if (FListCancel)
        FListCancel->SetEvent(); // the earlier load is of no use any more
    FModel->Reset({}, 0);
    DisplayList.clear();
    FullList.clear();
    const TKvMetaType kind = GetSelectedMetaType();
    if (!FHost.Connected() || kind == zolNone)
        return;
    QString catalog = FHost.Catalog();
    QString schema = FHost.Schema();
    // The blank entry counts as a choice too and passes an empty schema; only a box without a
    // current entry leaves the host's schema in force.
    if (ShowSchemaComboBox->currentIndex() >= 0)
        schema = ShowSchemaComboBox->currentText();
    // For this protocol the chosen name travels as the catalog: "sales" in the box becomes catalog
    // "sales" with an empty schema.
    if (FHost.Protocol() == QLatin1String("MYSQL")) {
        catalog = schema;
        schema.clear();
    }
    const quint64 serial = FListSerial;
    // Each load gets a fresh event, as the old one may already be signalled. The callback keeps
    // its own reference, so it tests the event of its own request even after FListCancel has been
    // replaced.
    FListCancel = std::make_shared<TManualResetEvent>();
    const TCancelEvent cancel = FListCancel;
    FHost.QueueMetaData(kind, catalog, schema, QString(),
                        TMetaDataDoneMethod(this,
                                            [this, serial, cancel](TTaskResultMetaData &R) {
                                                ObjectListLoaded(R, serial, cancel);
                                            }),
                        cancel);
    ShowObjectListMessage(QStringLiteral("Loading..."));
}

// An empty result means success. The cancel event is tested first, so a stopped load reads as
// stopped whatever message came with it.
QString TSQLBuilder::LoadError(const TTaskResultMetaData &R, const TCancelEvent &Cancel) const
{
    if (Cancel && Cancel->IsSignalled())
        return QStringLiteral("Error: Loading was stopped.");
    if (!R.ErrorMessage.isEmpty())
        return QStringLiteral("Error: ") + R.ErrorMessage;
    return {};
}

// First stage of an answer. It ends in one of three ways: an error text, a result set passed to
// the list builder, or database details shown at once.
void TSQLBuilder::ObjectListLoaded(TTaskResultMetaData &R, quint64 Serial,
                                   const TCancelEvent &Cancel)
{
    if (Serial != FListSerial)
        return; // a later load or a clearing came after this request
    ClearListContents();
    // The object list is being replaced, so details requested for the old selection are out of
    // date.
    ++FDetailSerial;
    QString error = LoadError(R, Cancel);
    if (error.isEmpty() && !R.ResultSet && !R.DBInfo)
        error = QStringLiteral("Error: nothing was loaded.");
    if (!error.isEmpty()) {
        ShowObjectListMessage(error);
        emit ObjectListSettled();
        return;
    }
    if (R.ResultSet) {
        ShowObjectListMessage(QStringLiteral("Loading..."));
        // The same serial and cancel event go along, so ObjectListBuilt can repeat both tests
        // after the build. ObjectListSettled is not emitted yet; that happens when the build ends.
        FBuilder->Start(
            Serial, R.MetaType, std::move(R.ResultSet), FHost.CaseRules(), Cancel,
            [this, Cancel](TSchemaListBuilder::TBuilt &b) { ObjectListBuilt(b, Cancel); });
        return;
    }
    // DBInfo is set here: a result with neither a result set nor database details became an error
    // above.
    FillDatabaseDetails(*R.DBInfo);
    RefreshDetailView();
    emit ObjectListSettled();
}

// Second stage, after the builder has finished. A newer request or a stop may have come during the
// build, so serial and cancel event are checked again.
void TSQLBuilder::ObjectListBuilt(TSchemaListBuilder::TBuilt &Built, const TCancelEvent &Cancel)
{
    if (Built.Serial != FListSerial)
        return;
    if (Built.Stopped || (Cancel && Cancel->IsSignalled())) {
        ShowObjectListMessage(QStringLiteral("Error: Loading was stopped."));
        emit ObjectListSettled();
        return;
    }
    // DisplayList was emptied in ObjectListLoaded, so no row refers to the objects replaced here.
    FullList = std::move(Built.Objects);
    FListCaptions = Built.Captions;
    // Tables and procedures have fixed columns and go through the shared refill; the other kinds
    // take their column captions from the builder.
    if (Built.Kind == zolTables || Built.Kind == zolSProcs) {
        FillObjectListView();
    } else {
        DisplayList = SchemaObjectLists::AllObjects(FullList);
        FModel->Reset(FListCaptions, int(DisplayList.size()));
        AutoSizeObjectColumns();
        RefreshDetailView();
    }
    emit ObjectListSettled();
}

// Rebuilds the visible rows of tables or procedures from FullList, after a load as well as after a
// check box toggle. The "Sys" box affects tables only. DisplayList must be complete before the
// model reset, which takes its row count from it.
void TSQLBuilder::FillObjectListView()
{
    const TKvMetaType kind = GetSelectedMetaType();
    DisplayList.clear();
    if (kind == zolTables)
        DisplayList =
            SchemaObjectLists::FilterSystemObjects(FullList, ShowSysTablesCheckBox->isChecked());
    else if (kind == zolSProcs)
        DisplayList = SchemaObjectLists::AllObjects(FullList);
    FModel->Reset(
        SchemaCaptions::ObjectColumns(kind == zolTables || kind == zolSProcs ? kind : zolNone),
        int(DisplayList.size()));
    AutoSizeObjectColumns();
    RefreshDetailView();
}

void TSQLBuilder::FillDatabaseDetails(const TDbDatabaseInfo &Info)
{
    FullList = SchemaObjectLists::DatabaseDetails(Info, FHost.Protocol());
    DisplayList = SchemaObjectLists::AllObjects(FullList);
    FModel->Reset(SchemaCaptions::ObjectColumns(zolDatabaseInfo), int(DisplayList.size()));
    AutoSizeObjectColumns();
}

QString TSQLBuilder::CellText(int Row, int Column) const
{
    // The model can still ask for cells when the connection has gone; such rows draw empty.
    if (Row < 0 || Row >= int(DisplayList.size()) || !FHost.Connected())
        return {};
    const TSchemaObject &obj = *DisplayList[size_t(Row)];
    const TKvMetaType kind = GetSelectedMetaType();
    if (Column == 0)
        return ObjectCaption(Row);
    const QString alias = kind == zolTables && Column == 2 ? GetObjectAlias(obj) : QString();
    // Column 0 is the caption, so column 1 is sub-item 0. value() gives an empty text for a column
    // the kind does not fill. The alias is looked up only for column 2 of tables, which spares the
    // other cells the lookup.
    return SchemaCaptions::ObjectSubItems(kind, obj, alias).value(Column - 1);
}

// Works out the caption afresh from the "Use Schema" box, the current schema and the case
// settings. Search and copying use the same text, so they match what the list shows.
QString TSQLBuilder::ObjectCaption(int Row) const
{
    if (Row < 0 || Row >= int(DisplayList.size()))
        return {};
    SchemaCaptions::TCaptionRules rules;
    rules.UseSchema = UseSchemaCheckBox->isChecked();
    rules.CurrentSchema = FHost.Schema();
    rules.CaseChange = FHost.CaseChange();
    rules.Ident = FHost.CaseRules();
    return SchemaCaptions::ObjectCaption(GetSelectedMetaType(), *DisplayList[size_t(Row)], rules);
}

QString TSQLBuilder::ObjectTip(int Row) const
{
    if (Row < 0 || Row >= int(DisplayList.size()))
        return {};
    return SchemaCaptions::CommentTip(DisplayList[size_t(Row)]->Comment);
}

QStringList TSQLBuilder::ObjectHeaders() const
{
    return FModel->Headers();
}

// The message stands in the header of a single column above no rows, so it cannot be selected or
// pasted like an object.
void TSQLBuilder::ShowObjectListMessage(const QString &Text)
{
    FModel->Reset({Text}, 0);
    AutoSizeObjectColumns();
}

void TSQLBuilder::AutoSizeObjectColumns()
{
    const QFontMetrics fm(ObjVListView->font());
    const int w = fm.horizontalAdvance(QStringLiteral("MM"));
    // Only the first 100 rows are measured, which bounds the cost for long lists; a wider text
    // further down may be cut off. The width of "MM" is added as padding.
    const int rows = qMin(100, FModel->rowCount());
    for (int c = 0; c < FModel->columnCount(); ++c) {
        int width = w + fm.horizontalAdvance(FModel->Headers().value(c));
        for (int r = 0; r < rows; ++r)
            width = qMax(width, w + fm.horizontalAdvance(CellText(r, c)));
        ObjVListView->setColumnWidth(c, width);
    }
}

TSchemaObject *TSQLBuilder::SelectedObject() const
{
    const int row = SelectedObjectRow();
    return row >= 0 ? DisplayList[size_t(row)] : nullptr;
}

// The range test covers moments when the view still has a selected row but DisplayList has already
// been emptied or shortened; -1 then means no selection.
int TSQLBuilder::SelectedObjectRow() const
{
    const QModelIndexList rows = ObjVListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.first().row();
    return row < int(DisplayList.size()) ? row : -1;
}

// A row outside the list clears the selection instead of being ignored.
void TSQLBuilder::SelectObject(int Row)
{
    if (Row < 0 || Row >= FModel->rowCount()) {
        ObjVListView->clearSelection();
        return;
    }
    ObjVListView->selectRow(Row);
    ObjVListView->scrollTo(FModel->index(Row, 0));
}

void TSQLBuilder::IdentCaseClick(int Tag)
{
    const QString value = Tag == 1   ? QStringLiteral("Uppercase")
                          : Tag == 2 ? QStringLiteral("Lowercase")
                                     : QStringLiteral("Unchanged");
    if (TBaseOptionHandler *o = Options())
        o->SetOption(QStringLiteral("TableCasePastes"), value);
    CheckCaseItem();
    FillObjectListView();
    RefreshDetailView();
}

// Finds the next caption containing the text, without regard to case, starting after the selected
// row and wrapping round. With 10 rows and row 4 selected it tries 5 to 9, then 0 to 4. Repeated
// calls therefore step through the matches; without a match the selection stays.
void TSQLBuilder::TableSearch()
{
    const QString text = TableSearchEdit->text();
    const int count = int(DisplayList.size());
    if (text.isEmpty() || count == 0)
        return;
    const int selected = SelectedObjectRow();
    const auto hit = [&](int r) { return ObjectCaption(r).contains(text, Qt::CaseInsensitive); };
    int found = -1;
    for (int r = selected + 1; r < count && found < 0; ++r)
        if (hit(r))
            found = r;
    // With nothing selected the first loop began at row 0 and has covered the list; with row 0
    // selected only that row is left, so neither case needs the wrap.
    for (int r = 0; selected > 0 && r <= selected && found < 0; ++r)
        if (hit(r))
            found = r;
    if (found >= 0)
        SelectObject(found);
}

void TSQLBuilder::ShowDiagnostics()
{
    // The count is that of FullList, so it includes system tables that the "Sys" box hides.
    ShowMessageDialog(QStringLiteral("Last Item: %1\nLast Item Catalog: %2\nLast Item Schema: "
                                     "%3\nLast Tablelist Count: %4\n")
                          .arg(LastObjName, LastObjCatalog, LastObjSchema)
                          .arg(FullList.size()),
                      mtInformation, {mbOK}, mbOK, this);
}

// Handles three things ahead of the widgets: Ctrl+click on the label, Ctrl+click in either list,
// and the paste keys. Returning true keeps the event from the widget; everything else goes on as
// usual.
bool TSQLBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease &&
        (KeyState() & Qt::ControlModifier)) {
        ShowDiagnostics();
        return true;
    }
    // A Ctrl+click pastes the clicked entry; taken before the view, which would toggle the
    // entry's selection.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == ObjVListView->viewport() || watched == DetailsListView->viewport()) &&
        (KeyState() & Qt::ControlModifier)) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A click on empty space gives row -1 or a null item, which the click functions ignore,
        // but the event is still consumed.
        if (watched == ObjVListView->viewport())
            ObjectListClick(ObjVListView->indexAt(pos).row());
        else
            DetailsListClick(DetailsListView->itemAt(pos));
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == ObjVListView || watched == DetailsListView)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space, Return and Enter paste, as a double click does, and the list itself never sees
        // them.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ObjVListView)
                PasteSelectedObject();
            else
                PasteSelectedColumnName();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSQLBuilder::ObjectListClick(int Row)
{
    if (Row < 0 || Row >= int(DisplayList.size()))
        return;
    // The row is selected first because PasteSelectedObject works from the selection. An already
    // selected row is left alone, which avoids a needless scroll.
    if (SelectedObjectRow() != Row)
        SelectObject(Row);
    PasteSelectedObject();
}

void TSQLBuilder::DetailsListClick(QTreeWidgetItem *Item)
{
    if (!Item)
        return;
    // Makes the clicked entry current and selected before pasting, since the paste takes the
    // selected column and the view does not get this click.
    DetailsListView->setCurrentItem(Item);
    Item->setSelected(true);
    PasteSelectedColumnName();
}

// Copies from whichever list holds the keyboard focus and does nothing when the focus is
// elsewhere.
void TSQLBuilder::copySelection()
{
    QWidget *focus = QApplication::focusWidget();
    // Climbs from the focused widget through its parents, so focus on a child of a list counts as
    // well. With no focused widget the loop does not run and the answer is false.
    const auto within = [focus](QWidget *list) {
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (w == list)
                return true;
        return false;
    };
    if (within(ObjVListView)) {
        if (SelectedObjectRow() >= 0)
            SetClipboardText(ObjectCaption(SelectedObjectRow()));
    } else if (within(DetailsListView)) {
        CopyColumnToClip();
    }
}
