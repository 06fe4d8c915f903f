/*
 * Lets the user choose a date format, a time format or both, with a live sample, a list of common
 * formats and a help balloon for each. Two groups of widgets come from one builder, and a flag or
 * the list itself tells the shared handlers which half they serve. Setup fills the lists and the
 * history and hides the half not needed; changes to a box's text then drive the sample. OK records
 * the texts in the shown history and in a separate list of picks, and the destructor merges those
 * picks into the stored value.
 */
#include "querytab/rundialogs/DateFormatForm.h"

#include "querytab/rundialogs/FormatDialogParts.h"
#include "querytab/rundialogs/HelpPopupForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/RegistryLock.h"
#include "resultgrid/formatdlg/FormatEntryRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each entry is one line of the balloon, and an entry of a single blank makes an empty line. The
// balloon is sized without wrapping, so its longest line sets its width.
const char *const kDateHelp[] = {
    "Use these format specifiers to make a complete date format string.",
    "Leave the field blank to use the default from your control panel regional settings.",
    " ",
    "Day Display: ",
    "d      Day as a number without a leading zero (1-31). ",
    "dd     Day as a number with a leading zero (01-31). ",
    "ddd    Day as an abbreviation (Sun-Sat). ",
    "dddd   Day as a full name (Sunday-Saturday). ",
    " ",
    "Month Display: ",
    "m      Month as a number without a leading zero (1-12). ",
    "mm     Month as a number with a leading zero (01-12). ",
    "mmm    Month as an abbreviation (Jan-Dec). ",
    "mmmm   Month as a full name (January-December). ",
    " ",
    "Year Display: ",
    "yy     Year as a two-digit number (00-99). ",
    "yyyy   Year as a four-digit number (0000-9999). ",
    " ",
    "Samples: ",
    "mm/dd/yyyy     03/15/1967 ",
    "dd/mm/yyyy     15/03/1967 ",
    "dd-mmm-yyyy   15-Mar-1967",
};

// Minutes are "n" here, as "m" is the month in the date help. Adjacent literals with no comma
// between them form one line, as in the sentence on upper and lower case.
const char *const kTimeHelp[] = {
    "Use these format specifiers to make a complete time format string. ",
    "Leave the field blank to use the default from your control panel regional settings.",
    " ",
    "Hour Display: ",
    "h       Hour without a leading zero (0-23). ",
    "hh     Hour with a leading zero (00-23). ",
    " ",
    "Minute Display: ",
    "n       Minute without a leading zero (0-59). ",
    "nn     Minute with a leading zero (00-59). ",
    " ",
    "Second Display: ",
    "s       Second without a leading zero (0-59). ",
    "ss     Second with a leading zero (00-59). ",
    " ",
    "Millisecond Display: ",
    "z       Millisecond without a leading zero (0-999). ",
    "zzz    Millisecond with a leading zero (000-999). ",
    " ",
    "AM PM Display: ",
    "am/pm  Uses the 12-hour clock for the preceding h or hh specifier, and displays 'am' for",
    "         any hour before noon, and 'pm' for any hour after noon. ",
    "a/p    Uses the 12-hour clock for the preceding h or hh specifier, and displays 'a' for",
    "         any hour before noon, and 'p' for any hour after noon. ",
    " ",
    "The am/pm or a/p specifier can use lower, upper, or mixed case, and the result is "
    "displayed accordingly. ",
    " ",
    "Samples: ",
    "hh:nn:ss            14:20:11 ",
    "hh:nn am/pm     02:20 pm",
};

// The array's length is deduced, so lines can be added to a help table without changing a count.
template <size_t N> QString HelpText(const char *const (&lines)[N])
{
    QStringList out;
    for (const char *line : lines)
        out << QString::fromLatin1(line);
    return out.join(QLatin1Char('\n'));
}

// A 9 point font becomes 8 points. A font sized in pixels reports -1 points and is returned
// unchanged, as is one of 1 point or less, which could not shrink to a valid size.
QFont OnePointSmaller(QFont font)
{
    if (font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 1);
    return font;
}

} // namespace

TDateFormatForm::TDateFormatForm(QWidget *PopupParent) : QDialog(PopupParent)
{
    setObjectName(QStringLiteral("DateFormatForm"));
    setWindowTitle(QObject::tr("DateTime Formats"));

    // Each call stores its widgets in the members for its half, so both must run before anything
    // uses the boxes, samples or lists.
    DateGroupBox = BuildGroup(true);
    TimeGroupBox = BuildGroup(false);

    UseForFuturetPanel = new QWidget(this);
    UseForFuturetPanel->setObjectName(QStringLiteral("UseForFuturetPanel"));
    PersistentCheckbox = MakePersistentCheckbox(UseForFuturetPanel);
    auto *panelLayout = new QHBoxLayout(UseForFuturetPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PersistentCheckbox);
    panelLayout->addStretch();

    auto *groups = new QHBoxLayout;
    groups->addWidget(DateGroupBox);
    groups->addWidget(TimeGroupBox);
    QHBoxLayout *buttons = MakeOkCancelRow(this, OKButton, CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(UseForFuturetPanel);
    layout->addLayout(buttons);
    // A fixed dialog border that follows the groups shown: one group wide for a date or a time.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Created after the groups, whose event filters are already installed by then; eventFilter
    // therefore tests the pointer. Being a child, the balloon is deleted with the dialog.
    FHelpPopup = new THelpPopupForm(this);
    FHelpPopup->hide();
}

TDateFormatForm::~TDateFormatForm()
{
    // Picks are recorded only after OK, so a dialog that was just cancelled writes nothing. An
    // empty path or name turns storing off.
    if (FRegPath.isEmpty() || FRegName.isEmpty() || FPicked.Value().isEmpty())
        return;
    // Added to the history the settings file holds when it is written: another running copy's
    // dialog may have stored its own pick meanwhile.
    try {
        // The stored text is parsed afresh inside the update instead of writing FHistory, which
        // dates from Setup and would drop entries stored since.
        UpdateLockedRegString(FRegPath, FRegName, [picked = FPicked](const QString &stored) {
            TFormatHistory history;
            history.Parse(stored);
            // The picks are kept newest first, so they are replayed from the oldest: with picks B,
            // A the order of adding is A, then B, and B ends up in front.
            for (auto it = picked.Dates.crbegin(); it != picked.Dates.crend(); ++it)
                TFormatHistory::Add(history.Dates, *it);
            for (auto it = picked.Times.crbegin(); it != picked.Times.crend(); ++it)
                TFormatHistory::Add(history.Times, *it);
            return history.Value();
        });
    } catch (...) {
        // A history that cannot be written is lost; the formats chosen were applied.
    }
}

// Builds one half of the dialog; IsDate selects the captions, the object names and the members
// that receive the widgets. The handlers connected here capture the same flag.
QGroupBox *TDateFormatForm::BuildGroup(bool IsDate)
{
    auto *group =
        new QGroupBox(IsDate ? QObject::tr("Date Format") : QObject::tr("Time Format"), this);
    group->setObjectName(IsDate ? QStringLiteral("DateGroupBox") : QStringLiteral("TimeGroupBox"));
    auto *selected = new QLabel(QObject::tr("Selected Format (with history):"), group);
    auto *box = new QComboBox(group);
    box->setObjectName(IsDate ? QStringLiteral("DateFormatCB") : QStringLiteral("TimeFormatCB"));
    box->setEditable(true);
    // The drop-down holds the history alone: pressing Enter must not insert the typed text as an
    // item. Without a completer, typing "dd" is also not extended to an older entry that begins
    // that way.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMinimumWidth(200);
    selected->setBuddy(box);
    auto *help = new QToolButton(group);
    help->setObjectName(IsDate ? QStringLiteral("DateFormatHelpButton")
                               : QStringLiteral("TimeFormatHelpButton"));
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setAutoRaise(true);
    // A click on the button must not take the focus from the box. Otherwise the box's focus loss
    // would hide an open balloon first, and the click would then show it again instead of closing
    // it.
    help->setFocusPolicy(Qt::NoFocus);
    auto *sampleCaption =
        new QLabel(IsDate ? QObject::tr("Sample Date:") : QObject::tr("Sample Time:"), group);
    auto *sample = new QLabel(group);
    sample->setObjectName(IsDate ? QStringLiteral("SampleDateLabel")
                                 : QStringLiteral("SampleTimeLabel"));
    sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *commonLabel = new QLabel(IsDate ? QObject::tr("Common Date Formats: (dbl-click to copy)")
                                          : QObject::tr("Common Time Formats: (dbl-click to copy)"),
                                   group);
    auto *common = new QTreeWidget(group);
    common->setObjectName(IsDate ? QStringLiteral("CommonDateFormats")
                                 : QStringLiteral("CommonTimeFormats"));
    common->setColumnCount(2);
    common->setHeaderHidden(true);
    common->setRootIsDecorated(false);
    common->setUniformRowHeights(true);
    common->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every line shows: the list is as tall and wide as its lines.
    common->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The list already takes the size of its contents, so scroll bars would only take up room.
    common->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    common->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    common->setFont(OnePointSmaller(font()));
    commonLabel->setFont(OnePointSmaller(font()));
    commonLabel->setBuddy(common);
    // The list is watched for the Space key and for losing the focus, the box and its line edit
    // for losing the focus, which closes the balloon.
    common->installEventFilter(this);
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);

    auto *grid = new QGridLayout(group);
    grid->addWidget(selected, 0, 0, 1, 2);
    grid->addWidget(box, 1, 0);
    grid->addWidget(help, 1, 1);
    auto *sampleRow = new QHBoxLayout;
    sampleRow->addWidget(sampleCaption);
    sampleRow->addWidget(sample, 1);
    grid->addLayout(sampleRow, 2, 0, 1, 2);
    grid->addWidget(commonLabel, 3, 0, 1, 2);
    grid->addWidget(common, 4, 0, 1, 2);
    // Row 5 is empty and takes the spare height, so the shorter of the two groups keeps its
    // widgets together at the top.
    grid->setRowStretch(5, 1);

    connect(box, &QComboBox::editTextChanged, this, [this, IsDate] { RefreshSample(IsDate); });
    connect(help, &QToolButton::clicked, this, [this, IsDate] { HelpButtonClick(IsDate); });
    connect(common, &QTreeWidget::itemDoubleClicked, this,
            [this, common] { CommonFormatsPick(common); });
    // RefreshSample and CommonFormatsPick reach the widgets through these members, so they must be
    // set before a text changes or a line is picked.
    if (IsDate) {
        DateFormatCB = box;
        DateFormatHelpButton = help;
        SampleDateLabel = sample;
        CommonDateFormatsLabel = commonLabel;
        CommonDateFormats = common;
    } else {
        TimeFormatCB = box;
        TimeFormatHelpButton = help;
        SampleTimeLabel = sample;
        CommonTimeFormatsLabel = commonLabel;
        CommonTimeFormats = common;
    }
    return group;
}

bool TDateFormatForm::GetUseInFuture() const
{
    return PersistentCheckbox->isChecked();
}

void TDateFormatForm::SetUseInFuture(bool Value)
{
    PersistentCheckbox->setChecked(Value);
}

QString TDateFormatForm::GetDateFormat() const
{
    return DateFormatCB->currentText().trimmed();
}

void TDateFormatForm::SetDateFormat(const QString &Value)
{
    // Changing the text updates the sample through editTextChanged. The text may be set before
    // Execute, since refilling the drop-down in Setup preserves it.
    DateFormatCB->setEditText(Value);
}

QString TDateFormatForm::GetTimeFormat() const
{
    return TimeFormatCB->currentText().trimmed();
}

void TDateFormatForm::SetTimeFormat(const QString &Value)
{
    TimeFormatCB->setEditText(Value);
}

QString TDateFormatForm::GetTimestampFormat() const
{
    return TFormatEntryRules::TimestampFormat(GetDateFormat(), GetTimeFormat());
}

// After OK the picks are only noted in memory; the stored history changes when the dialog is
// destroyed. The boxes keep their texts, so the caller can read the formats once this returns
// true.
bool TDateFormatForm::Execute(TFormatEntryType FormatType, TFormatEntryOptions Options,
                              const QString &RegPath, const QString &RegName)
{
    Setup(FormatType, Options, RegPath, RegName);
    if (ExecDialog(*this) != QDialog::Accepted)
        return false;
    UpdateHistory();
    return true;
}

// The path and name must be stored before LoadHistory, which reads through them, and the options
// before the lists, whose lines depend on whether "None" entries are allowed.
void TDateFormatForm::Setup(TFormatEntryType FormatType, TFormatEntryOptions Options,
                            const QString &RegPath, const QString &RegName)
{
    FMode = FormatType;
    FRegPath = RegPath;
    FRegName = RegName;
    FOptions = TFormatEntryRules::EffectiveOptions(FormatType, Options);
    const bool nones = FOptions.testFlag(feoAllowNones);
    FillCommonList(CommonDateFormats, TFormatEntryRules::CommonDateFormats(nones));
    FillCommonList(CommonTimeFormats, TFormatEntryRules::CommonTimeFormats(nones));
    LoadHistory();
    // Each group is hidden only for the opposite type, so a time stamp shows both.
    DateGroupBox->setVisible(FormatType != fetTime);
    TimeGroupBox->setVisible(FormatType != fetDate);
    UseForFuturetPanel->setVisible(FOptions.testFlag(feoShowUseInFuture));
    // ShowHistory blocks the boxes' signals, so the samples need a refresh of their own, which
    // also brings them to the current time.
    RefreshSample(true);
    RefreshSample(false);
}

void TDateFormatForm::FillCommonList(QTreeWidget *List, const QStringList &Lines)
{
    List->clear();
    for (const QString &line : Lines) {
        // A tab divides the line into the format and its example, one per column. The undivided
        // line is kept as item data because CommonFormatsPick takes the format from it.
        auto *item = new QTreeWidgetItem(List, line.split(QLatin1Char('\t')));
        item->setData(0, Qt::UserRole, line);
    }
    // The tab stop between format and example: the widest format and a gap.
    List->resizeColumnToContents(0);
    // A format column that needs 80 pixels gets 96.
    List->setColumnWidth(0, List->columnWidth(0) + 16);
    List->resizeColumnToContents(1);
}

void TDateFormatForm::RefreshSample(bool IsDate)
{
    QComboBox *box = IsDate ? DateFormatCB : TimeFormatCB;
    QLabel *sample = IsDate ? SampleDateLabel : SampleTimeLabel;
    sample->setText(
        TFormatEntryRules::Sample(box->currentText(), IsDate, QDateTime::currentDateTime()));
}

// Serves both a double click and the Space key. It works on the current line, which may be
// missing, for instance in an empty list; the box then stays as it was.
void TDateFormatForm::CommonFormatsPick(QTreeWidget *List)
{
    const QTreeWidgetItem *item = List->currentItem();
    if (!item)
        return;
    const QString format = TFormatEntryRules::FormatOfLine(item->data(0, Qt::UserRole).toString());
    const bool isDate = List == CommonDateFormats;
    (isDate ? DateFormatCB : TimeFormatCB)->setEditText(format);
    // Setting the text a box already holds sends no change signal, so the sample is refreshed here
    // to show the present time in that case too.
    RefreshSample(isDate);
}

void TDateFormatForm::HelpButtonClick(bool IsDate)
{
    QComboBox *box = IsDate ? DateFormatCB : TimeFormatCB;
    // Moving the focus comes before the visibility test. If the other box had its balloon open,
    // its focus loss hides that balloon, and the test below then shows the help for this box
    // instead of merely closing the old one.
    box->setFocus(Qt::OtherFocusReason);
    if (FHelpPopup->isVisible()) {
        FHelpPopup->hide();
    } else {
        FHelpPopup->SetText(IsDate ? HelpText(kDateHelp) : HelpText(kTimeHelp));
        // The balloon is a window of its own and is placed in screen coordinates, its top left
        // corner at the box's bottom left.
        FHelpPopup->move(box->mapToGlobal(QPoint(0, box->height())));
        FHelpPopup->show();
    }
    box->setFocus(Qt::OtherFocusReason);
}

void TDateFormatForm::LoadHistory()
{
    // Starting from an empty history keeps entries of an earlier Setup out when the path or name
    // is empty now.
    FHistory = TFormatHistory();
    if (!FRegPath.isEmpty() && !FRegName.isEmpty())
        FHistory.Parse(ReadLockedRegString(FRegPath, FRegName));
    ShowHistory();
}

void TDateFormatForm::UpdateHistory()
{
    // FHistory feeds the drop-downs, FPicked is what the destructor adds to the stored value; a
    // pick has to go into both.
    TFormatHistory::Add(FHistory.Dates, DateFormatCB->currentText());
    TFormatHistory::Add(FHistory.Times, TimeFormatCB->currentText());
    TFormatHistory::Add(FPicked.Dates, DateFormatCB->currentText());
    TFormatHistory::Add(FPicked.Times, TimeFormatCB->currentText());
    ShowHistory();
}

void TDateFormatForm::ShowHistory()
{
    // Refilling a drop-down keeps the text typed in its box.
    for (QComboBox *box : {DateFormatCB, TimeFormatCB}) {
        const QString text = box->currentText();
        // Clearing and refilling changes the box's text on the way. With "dd" typed and
        // "yyyy-mm-dd" in the history it would turn empty, then "yyyy-mm-dd", then "dd" again,
        // each change redrawing the sample.
        box->blockSignals(true);
        box->clear();
        box->addItems(box == DateFormatCB ? FHistory.Dates : FHistory.Times);
        // Comes after addItems, because the first item added to an empty box becomes current and
        // puts its own text there.
        box->setEditText(text);
        box->blockSignals(false);
    }
}

bool TDateFormatForm::eventFilter(QObject *watched, QEvent *event)
{
    // The cast tells the senders apart: it gives null for a combo box or its line edit.
    auto *list = qobject_cast<QTreeWidget *>(watched);
    if (list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        CommonFormatsPick(list);
        // Space is used up here, so the list does not also act on it.
        return true;
    }
    // Only the highlight goes; the current line stays, so Space works at once when the focus
    // returns.
    if (list && event->type() == QEvent::FocusOut)
        list->clearSelection();
    if (!list && event->type() == QEvent::FocusOut && FHelpPopup)
        FHelpPopup->hide();
    return QDialog::eventFilter(watched, event);
}

void TDateFormatForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centers on the whole window that holds the parent, not on the parent widget itself, which
    // may be a small part of it.
    CenterFormOnForm(this, parentWidget() ? parentWidget()->window() : nullptr, true);
}
