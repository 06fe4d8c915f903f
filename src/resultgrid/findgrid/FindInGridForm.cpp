/*
 * Builds the search window and turns a button click or the Enter key into one search request. Both
 * ways end in FindRequest, which updates the history, copies the controls into the F fields and
 * only then calls FindNextHandler. The handler therefore reads a finished snapshot through the
 * getters; later edits in the controls do not reach the fields until the next request.
 */
#include "resultgrid/findgrid/FindInGridForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindInGridForm::TFindInGridForm(QWidget *PopupParent)
    : QDialog(PopupParent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QObject::tr("Find in Results"));
    setModal(false);

    auto *label = new QLabel(QObject::tr("Fi&nd:"), this);
    FindTextComboBox = new QComboBox(this);
    FindTextComboBox->setEditable(true);
    // The default completer of an editable box could complete the typed text to an older entry,
    // and the search would then run for that one.
    FindTextComboBox->setCompleter(nullptr);
    // The list is filled from FHistory alone; the box must not add entries of its own.
    FindTextComboBox->setInsertPolicy(QComboBox::NoInsert);
    FindTextComboBox->setMinimumWidth(260);
    label->setBuddy(FindTextComboBox);
    // The box and its inner line edit are both watched, so Enter is caught whichever of them gets
    // the key event.
    FindTextComboBox->installEventFilter(this);
    FindTextComboBox->lineEdit()->installEventFilter(this);

    auto *searchBox = new QGroupBox(QObject::tr("&Search"), this);
    auto *searchLayout = new QVBoxLayout(searchBox);
    // In the order of TFindInGridSearchMethod, because FindRequest casts the index of the checked
    // button to that type.
    const QString methods[] = {QObject::tr("Current Column Only"), QObject::tr("By Columns"), QObject::tr("By Rows")};
    for (int i = 0; i < 3; ++i) {
        SearchMethodButtons[i] = new QRadioButton(methods[i], searchBox);
        searchLayout->addWidget(SearchMethodButtons[i]);
    }
    SearchMethodButtons[figSearchByColumns]->setChecked(true);

    auto *optionsBox = new QGroupBox(QObject::tr("&Options"), this);
    auto *optionsLayout = new QVBoxLayout(optionsBox);
    MatchCaseCheckBox = new QCheckBox(QObject::tr("Match &case"), optionsBox);
    MatchEntireCellCheckBox = new QCheckBox(QObject::tr("Match entire cell &only"), optionsBox);
    optionsLayout->addWidget(MatchCaseCheckBox);
    optionsLayout->addWidget(MatchEntireCellCheckBox);
    optionsLayout->addStretch();

    FindFirstButton = new QPushButton(QObject::tr("F&ind First"), this);
    FindNextButton = new QPushButton(QObject::tr("&Find Next"), this);
    CancelButton = new QPushButton(QObject::tr("Close"), this);
    FindNextButton->setDefault(true);
    // Push buttons in a dialog are auto-default: with the focus on one, Enter would press it.
    // Switching that off here keeps Find Next as the default.
    FindFirstButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(FindFirstButton, &QPushButton::clicked, this, [this] { FindFirstButtonClick(); });
    connect(FindNextButton, &QPushButton::clicked, this, [this] { FindNextButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });

    auto *grid = new QGridLayout(this);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(FindTextComboBox, 1);
    grid->addLayout(textRow, 0, 0, 1, 2);
    grid->addWidget(searchBox, 1, 0);
    grid->addWidget(optionsBox, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindFirstButton);
    buttons->addWidget(FindNextButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
}

void TFindInGridForm::FindRequest(bool FromTop)
{
    // Read before clear(), which empties the edit field along with the list.
    FTextToFind = FindTextComboBox->currentText();
    FHistory.Add(FTextToFind);
    FindTextComboBox->clear();
    FindTextComboBox->addItems(FHistory.Items());
    // Add has put the text first, so entry 0 is the text just searched.
    FindTextComboBox->setCurrentIndex(0);
    FindTextComboBox->setEditText(FTextToFind);
    FMatchCase = MatchCaseCheckBox->isChecked();
    FMatchWholeCellOnly = MatchEntireCellCheckBox->isChecked();
    for (int i = 0; i < 3; ++i)
        if (SearchMethodButtons[i]->isChecked())
            FSearchMethod = TFindInGridSearchMethod(i);
    FStartFromTop = FromTop;
    // Last step, since the handler reads the fields set above.
    if (FindNextHandler)
        FindNextHandler(this);
}

void TFindInGridForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FindTextComboBox->setFocus();
    // With the old text selected, typing replaces it at once.
    FindTextComboBox->lineEdit()->selectAll();
}

bool TFindInGridForm::eventFilter(QObject *watched, QEvent *event)
{
    // Releases are swallowed like presses, but only a press starts a search, so a release cannot
    // cause a second one.
    const bool down = event->type() == QEvent::KeyPress;
    if (down || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter never reaches the box: alone it is Find Next, with Shift or Ctrl Find First.
            if (down) {
                // Only Shift and Ctrl are tested: Enter on the keypad carries a modifier of its
                // own and still means Find Next.
                if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                    FindFirstButtonClick();
                else
                    FindNextButtonClick();
            }
            // Passing the key on could let the dialog press its default button too, and the search
            // would run twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape, the Close button and the window's close box all arrive here. The window is hidden before
// ClosedHandler runs, so it no longer holds the keyboard when the owner moves the focus.
void TFindInGridForm::reject()
{
    hide();
    if (ClosedHandler)
        ClosedHandler();
}
