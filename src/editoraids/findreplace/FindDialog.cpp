/*
 * Shows one window that serves as both the find and the replace dialog, and passes its button
 * presses to callbacks. A press gathers the check boxes into FUserChoices, runs the callback for
 * that button and then updates the histories. The searching is done by the callbacks, which can
 * report back through SetResultsText. Switching modes goes through showMode and applyLayout, which
 * show the controls that are wanted and fit the window to them. The choices can be loaded from the
 * registry and saved there.
 */
#include "FindDialog.h"

#include "FindChoiceRoutines.h"
#include "DialogMnemonicKeys.h"
#include "FindDialogLogic.h"

#include "foundation/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// History first, then the text shown again in the box.
void pushHistory(QComboBox *box, const QString &text)
{
    QStringList items = itemsOf(box);
    TFindDialogLogic::MoveToHistoryTop(items, text);
    box->clear();
    box->addItems(items);
    // Adding items to an empty box makes the first one current, and dropping the current item
    // empties the edit field. The text must therefore be set last.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QComboBox *historyBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // An editable box completes what is typed from its items by default; without a completer the
    // text stays as the user enters it.
    box->setCompleter(nullptr);
    // Enter would otherwise add the typed text as an item; the history is meant to change through
    // pushHistory alone.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(28);
    // The width follows the 28 characters set above and not the longest entry, so a long search
    // text in the history does not widen the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

// Builds the controls once for both modes; which of them are seen is decided later by applyLayout.
TFind::TFind(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Find"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto *searchLabel = new QLabel(QStringLiteral("Search For:"), this);
    SearchComboBox = historyBox(this, "SearchComboBox");
    searchLabel->setBuddy(SearchComboBox);
    ReplaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    ReplaceComboBox = historyBox(this, "ReplaceComboBox");
    ReplaceLabel->setBuddy(ReplaceComboBox);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    MatchCaseCheckBox = new QCheckBox(QStringLiteral("Match &case"), options);
    WholeWordCheckBox = new QCheckBox(QStringLiteral("&Whole word"), options);
    RegularExpressionsCheckBox = new QCheckBox(QStringLiteral("Regular Expressions"), options);
    RegularExpressionsCheckBox->setToolTip(QStringLiteral("Allow regular expressions in Search."));
    AcrossTabsCheckBox = new QCheckBox(QStringLiteral("Search across &tabs"), options);
    AcrossTabsCheckBox->setToolTip(QStringLiteral("Continue to next tab when searching."));
    auto *optionsLayout = new QVBoxLayout(options);
    for (QWidget *w :
         {static_cast<QWidget *>(MatchCaseCheckBox), static_cast<QWidget *>(WholeWordCheckBox),
          static_cast<QWidget *>(RegularExpressionsCheckBox),
          static_cast<QWidget *>(AcrossTabsCheckBox)})
        optionsLayout->addWidget(w);
    optionsLayout->addStretch();

    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    UpDirectionRadioButton = new QRadioButton(QStringLiteral("Up"), direction);
    DownDirectionRadioButton = new QRadioButton(QStringLiteral("Down"), direction);
    DownDirectionRadioButton->setChecked(true);
    WrapCheckBox = new QCheckBox(QStringLiteral("Wrap"), direction);
    WrapCheckBox->setToolTip(QStringLiteral("Wrap around at end of search"));
    WrapCheckBox->setChecked(true);
    auto *directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(UpDirectionRadioButton);
    directionLayout->addWidget(DownDirectionRadioButton);
    directionLayout->addWidget(WrapCheckBox);
    directionLayout->addStretch();

    FindNextButton = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextButton->setDefault(true);
    ReplaceButton = new QPushButton(QStringLiteral("&Replace"), this);
    ReplaceAllButton = new QPushButton(QStringLiteral("Replace &All"), this);
    MultiLineButton = new QPushButton(QStringLiteral("MultiLine"), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    // In a QDialog an auto-default button that has the focus takes over the Enter key. Switching
    // this off for all five leaves Enter in the text boxes with Find Next.
    for (QPushButton *b :
         {FindNextButton, ReplaceButton, ReplaceAllButton, MultiLineButton, CloseButton})
        b->setAutoDefault(false);
    FindNextButton->setDefault(true);

    ResultsLabel = new QLabel(QStringLiteral("Results: "), this);
    ResultsLabel->setObjectName(QStringLiteral("ResultsLabel"));
    // Messages can contain searched text, so markup in them is shown as typed and not rendered.
    ResultsLabel->setTextFormat(Qt::PlainText);
    ResultsLabel->setFrameShape(QFrame::StyledPanel);
    ResultsLabel->setFrameShadow(QFrame::Sunken);

    auto *search = new QGridLayout;
    search->addWidget(searchLabel, 0, 0);
    search->addWidget(SearchComboBox, 0, 1);
    search->addWidget(ReplaceLabel, 1, 0);
    search->addWidget(ReplaceComboBox, 1, 1);
    search->setColumnStretch(1, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(options, 1);
    boxes->addWidget(direction);
    auto *left = new QVBoxLayout;
    left->addLayout(search);
    left->addLayout(boxes);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(FindNextButton);
    buttons->addWidget(ReplaceButton);
    buttons->addWidget(ReplaceAllButton);
    buttons->addWidget(MultiLineButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(ResultsLabel);

    // The callbacks are read at the moment of the click, so they can be assigned or replaced after
    // the dialog has been built.
    connect(FindNextButton, &QPushButton::clicked, this, [this] { FindNextButtonClick(); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceButtonClick(); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAllButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    new TDialogMnemonicKeys(this);
    // This comes last because it needs every control and the finished layout.
    applyLayout();
}

QString TFind::SearchText() const
{
    return SearchComboBox->currentText();
}

void TFind::SetSearchText(const QString &text)
{
    // Only the edit field changes; the text enters the history when a button is pressed.
    SearchComboBox->setEditText(text);
}

QString TFind::ReplaceText() const
{
    return ReplaceComboBox->currentText();
}

void TFind::SetReplaceText(const QString &text)
{
    ReplaceComboBox->setEditText(text);
}

QStringList TFind::SearchHistory() const
{
    return itemsOf(SearchComboBox);
}

QStringList TFind::ReplaceHistory() const
{
    return itemsOf(ReplaceComboBox);
}

void TFind::SetUserChoices(TFindUserChoices choices)
{
    // The set is kept as given, including members that no check box shows, until the next button
    // press gathers a new one.
    FUserChoices = choices;
    const TFindCheckStates s = TFindDialogLogic::StatesFromChoices(choices);
    MatchCaseCheckBox->setChecked(s.MatchCase);
    WholeWordCheckBox->setChecked(s.WholeWord);
    RegularExpressionsCheckBox->setChecked(s.RegEx);
    AcrossTabsCheckBox->setChecked(s.AcrossTabs);
    // Both radio buttons need setting. Qt ignores unchecking the checked button of an exclusive
    // group, so going from Up to Down works through the second call, which checks Down and thereby
    // clears Up.
    UpDirectionRadioButton->setChecked(s.Up);
    DownDirectionRadioButton->setChecked(!s.Up);
    WrapCheckBox->setChecked(s.Wrap);
}

void TFind::LoadOptionsFromReg(const QString &regPath, const QString &regName)
{
    if (regPath.isEmpty() || regName.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    QString stored;
    // When the key or the value cannot be read, the present choices stay.
    if (reg.OpenKeyReadOnly(regPath) && reg.ReadText(regName, stored))
        SetUserChoices(TFindDialogLogic::ChoicesFromStoredText(stored));
    // Choices the user leaves as they opened never replace those another copy stores.
    reg.NoteTakenText(regPath, regName, FindUserChoicesToText(FUserChoices));
}

// Stores the choices of the last button press or SetUserChoices call; boxes ticked since then are
// not included. An empty path or name stores nothing.
void TFind::SaveOptionsToReg(const QString &regPath, const QString &regName) const
{
    if (regPath.isEmpty() || regName.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER);
    try {
        if (reg.OpenKey(regPath, true))
            reg.WriteString(regName, FindUserChoicesToText(FUserChoices));
    } catch (const ERegistryException &) {
        // The registry warnings say why; the choices stay as stored.
    }
}

bool TFind::ResultsLineUsable() const
{
    // The label can be hidden while the dialog is open, when frdoShowResults is not set.
    // ReportFindMessage then uses a message box or drops the text.
    return isVisible() && ResultsLabel->isVisible();
}

void TFind::SetResultsText(const QString &text)
{
    ResultsLabel->setText(text);
    // A search runs inside the button's event, before control returns to the event loop, so the
    // label is painted at once; otherwise "Searching..." might not be seen until the search is
    // over.
    ResultsLabel->repaint();
}

QString TFind::ResultsText() const
{
    return ResultsLabel->text();
}

// Shared path of the three action buttons. The choices are gathered before the event, so the
// callback works with what the boxes show now. If the event throws, the histories stay as they
// were.
void TFind::buttonPressed(TFindUserChoice action, const std::function<void()> &event)
{
    // With nothing to search for, the press has no effect: choices, results line and histories are
    // untouched.
    if (SearchText().isEmpty())
        return;
    TFindCheckStates s;
    s.MatchCase = MatchCaseCheckBox->isChecked();
    s.WholeWord = WholeWordCheckBox->isChecked();
    s.RegEx = RegularExpressionsCheckBox->isChecked();
    s.AcrossTabs = AcrossTabsCheckBox->isChecked();
    s.Up = UpDirectionRadioButton->isChecked();
    s.Wrap = WrapCheckBox->isChecked();
    FUserChoices = TFindDialogLogic::GatherChoices(s, action);
    // Taken before the event: a search may change the box (history is kept afterwards).
    const QString searchText = SearchText();
    const QString replaceText = ReplaceText();
    SetResultsText(QStringLiteral("Searching..."));
    if (event)
        event();
    // This also puts the text that was searched for back into the box if the callback changed it.
    pushHistory(SearchComboBox, searchText);
    // A plain Find leaves the replacement box and its history alone.
    if (action != frucFindAction)
        pushHistory(ReplaceComboBox, replaceText);
}

void TFind::FindNextButtonClick()
{
    buttonPressed(frucFindAction, OnFind);
}

void TFind::ReplaceButtonClick()
{
    buttonPressed(frucReplaceAction, OnReplace);
}

void TFind::ReplaceAllButtonClick()
{
    buttonPressed(frucReplaceAllAction, OnReplaceAll);
}

void TFind::CloseButtonClick()
{
    // The callback runs while the dialog is still visible. Afterwards the window is only hidden,
    // so its texts, histories and choices are there when it is shown again.
    if (OnClose)
        OnClose();
    hide();
}

// QDialog calls this for Esc and for the title bar's close button. Sending both through
// CloseButtonClick makes sure OnClose runs whichever way the dialog is closed.
void TFind::reject()
{
    CloseButtonClick();
}

void TFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MakeFullyVisible(this);
}

// Shows the controls for FMode and FDisplayOptions, then fits the window to them. It can be called
// repeatedly, and each call also empties the results line.
void TFind::applyLayout()
{
    // The limits set by the previous call are lifted first, or the window could not take the
    // height of the other mode.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const bool replace = FMode == frmReplace;
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    ReplaceLabel->setVisible(replace);
    ReplaceComboBox->setVisible(replace);
    ReplaceButton->setVisible(replace);
    ReplaceAllButton->setVisible(replace);
    AcrossTabsCheckBox->setVisible(FDisplayOptions & frdoShowAcrossTabs);
    // A hidden box must not stay ticked, because buttonPressed reads it all the same and the user
    // could not see why a search went on into other tabs. Wrap is treated the same way below.
    if (!(FDisplayOptions & frdoShowAcrossTabs))
        AcrossTabsCheckBox->setChecked(false);
    WrapCheckBox->setVisible(FDisplayOptions & frdoShowWrap);
    if (!(FDisplayOptions & frdoShowWrap))
        WrapCheckBox->setChecked(false);
    ResultsLabel->setVisible(FDisplayOptions & frdoShowResults);
    MultiLineButton->setVisible(FDisplayOptions & frdoShowMultiline);
    ResultsLabel->clear();
    // The height follows the controls shown and stays fixed; the width may grow.
    layout()->activate();
    // The hint is taken after the layout has been activated, so that it counts the controls just
    // shown or hidden.
    const QSize hint = sizeHint();
    setMinimumSize(hint.width(), hint.height());
    setMaximumHeight(hint.height());
    // A width the user has enlarged is kept: with a hint of 400 and a present width of 520 the
    // dialog stays at 520, while the height always becomes that of the hint.
    resize(std::max(width(), hint.width()), hint.height());
}

void TFind::showMode(TFRMode mode, const QString &findText)
{
    // An empty text keeps what the box held from the last use.
    if (!findText.isEmpty())
        SetSearchText(findText);
    FMode = mode;
    applyLayout();
    // The layout has been fitted by now, so centring works with the right size. A dialog already
    // on screen keeps its place when the mode changes.
    if (!isVisible())
        CenterFormOnForm(this, parentWidget(), true);
    show();
    raise();
    activateWindow();
    // Size hints can change once a window is shown and its style applied, so the fitting is
    // repeated.
    applyLayout();
    SearchComboBox->setFocus();
    // With the whole text selected, typing replaces it at once.
    SearchComboBox->lineEdit()->selectAll();
}

void TFind::ShowFind(const QString &findText)
{
    showMode(frmFind, findText);
}

void TFind::ShowReplace(const QString &findText)
{
    showMode(frmReplace, findText);
}
