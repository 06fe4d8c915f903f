/*
 * Builds a dialog around one text editor, with a line-break list, a wrap box and two buttons.
 * Ctrl+Tab takes two steps: the event filter claims it from the shortcuts, then OnKeyDown turns it
 * into a TAB; the same handler turns other special keys into accept or reject. The text and the
 * line-break choice stay in their public widgets, and nothing here converts or stores them. The
 * window's placement is loaded at the end of the constructor and saved in the destructor.
 */
#include "resultgrid/cellview/TextEditorForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorSetup.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool IsCtrlTab(const QKeyEvent *key)
{
    // Tested as a bit, so other modifiers held with Ctrl do not matter.
    return key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier);
}

} // namespace

TTextEditorForm::TTextEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextEditorForm"));
    setWindowTitle(QStringLiteral("Text Editor"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);

    SynEdit1 = new SqlEditor(this);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    SynEdit1->SetEditorFont(font);
    SynEdit1->SetLineNumbersVisible(true);
    // The text, its ground and the gutter in the active theme's colours.
    ApplyStyleColorsToEditor(*SynEdit1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 6, 0);
    EOLComboBox = new QComboBox(this);
    EOLComboBox->setObjectName(QStringLiteral("EOLComboBox"));
    EOLComboBox->addItems({QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CRLF")});
    EOLComboBox->setCurrentText(QStringLiteral("LF"));
    WrapEditorCheckBox = new QCheckBox(QStringLiteral("Wordwrap"), this);
    WrapEditorCheckBox->setObjectName(QStringLiteral("WrapEditorCheckBox"));
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    bar->addWidget(new QLabel(QStringLiteral("EndofLine Char:"), this));
    bar->addWidget(EOLComboBox);
    bar->addWidget(WrapEditorCheckBox);
    bar->addStretch(1);
    bar->addWidget(OkButton);
    bar->addWidget(CancelButton);
    layout->addWidget(SynEdit1, 1);
    layout->addLayout(bar);

    ApplyWrap(true);
    // clicked comes from the user only, so the setChecked in ApplyWrap does not call back.
    connect(WrapEditorCheckBox, &QCheckBox::clicked, this, [this](bool on) { ApplyWrap(on); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Key is a reference, and a branch that takes the key sets it to 0 before acting. Plain Enter
    // matches no branch and is left to the text.
    SynEdit1->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers Modifiers) {
        const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
        if (enter && (Modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
            Key = 0;
            accept();
        } else if (Key == Qt::Key_Escape) {
            Key = 0;
            reject();
        } else if (Key == Qt::Key_Tab && (Modifiers & Qt::ControlModifier)) {
            Key = 0;
            SynEdit1->SetSelText(QStringLiteral("\t"));
        }
    };
    // Ctrl+Tab belongs to the text: no shortcut (the main window's tab switch) may take it.
    SynEdit1->installEventFilter(this);
    resize(560, 400);
    GetAppManager().LoadFormStateEx(this, fsoPosition | fsoSize | fsoMaximized);
}

TTextEditorForm::~TTextEditorForm()
{
    try {
        GetAppManager().SaveFormStateEx(this);
    } catch (...) {
        // A placement that cannot be stored is only lost.
    }
    // The handler captures this, and the editor, a child widget, is deleted only later by the
    // QWidget destructor, when this class's part is gone.
    SynEdit1->OnKeyDown = nullptr;
}

// Keeps the box, the wrap mode and the horizontal scroll bar in step. Wrapped lines fit the width,
// so the bar is dropped for them.
void TTextEditorForm::ApplyWrap(bool WordWrap)
{
    WrapEditorCheckBox->setChecked(WordWrap);
    SynEdit1->setWrapMode(WordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    SynEdit1->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, WordWrap ? 0 : 1);
}

void TTextEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SynEdit1->setFocus();
}

bool TTextEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SynEdit1 && event->type() == QEvent::ShortcutOverride &&
        IsCtrlTab(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt send the key to the editor as a normal key press, where
        // OnKeyDown sees it. Otherwise a window shortcut on Ctrl+Tab would win.
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
