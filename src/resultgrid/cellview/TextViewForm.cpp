/*
 * Renders one value's bytes into a read-only editor, in the view picked from a list, and searches
 * the shown text. Setup does the rendering: it saves the plain view's caret in CursorPos, builds
 * the text through TTextViewRender, loads it whole or in UTF-8 pieces between BeginChunks and
 * EndChunks, then settles wrapping, caret and labels. FRendered is the value last shown, which
 * lets Setup tell a change of view from a new value. Data, the view and CursorPos must be set
 * before Setup is called.
 */
#include "resultgrid/cellview/TextViewForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorSetup.h"
#include "editoraids/findreplace/EditorFindRoutines.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "resultgrid/cellview/TextViewRender.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("TextViewForm");
const QString kWrap = QStringLiteral("WRAP");

// The wait cursor for the length of a set-up, also when it raises.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt stacks override cursors, so each set needs its own restore; Setup calling itself holds
    // two for a while.
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TTextViewForm::TTextViewForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TextViewForm"));
    setWindowTitle(QStringLiteral("Text Viewer"));
    // Closing only hides the window, so it can be filled and shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FindRoutine = FindInEditor;
    BuildWidgets();
    resize(640, 480);
    ApplyWrap(GetAppManager().ReadBool(kSection, kWrap, false));
    GetAppManager().LoadFormStateEx(this, fsoPosition | fsoSize | fsoMaximized);
}

TTextViewForm::~TTextViewForm()
{
    try {
        // The box is stored, not the editor's wrap mode, which is off in the column views even
        // when the user wants wrapping.
        GetAppManager().WriteBool(kSection, kWrap, Wrap->isChecked());
        GetAppManager().SaveFormStateEx(this);
    } catch (...) {
        // A settings store that cannot be written loses only the window's own choices.
    }
    // Both handlers capture this, and the editor, as a child widget, outlives this class's part of
    // the object.
    BigText->OnKeyDown = nullptr;
    BigText->OnContextPopup = nullptr;
}

void TTextViewForm::BuildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BigText = new SqlEditor(this);
    BigText->setObjectName(QStringLiteral("BigText"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    BigText->SetEditorFont(font);
    BigText->SetLineNumbersVisible(true);
    // The text, its ground and the gutter in the active theme's colours.
    ApplyStyleColorsToEditor(*BigText);
    // A document without styles: the viewer never colours its text, and a large value then
    // costs its bytes once in the editor instead of twice.
    const long doc = BigText->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                            long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    // Setting the pointer makes the editor take its own reference; the release then drops the one
    // from the creation, so the document goes with the editor.
    BigText->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, doc);
    BigText->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, doc);
    // Code page, line-break mode and read-only state belong to the document, so they are set after
    // the exchange; set earlier, they would be lost with the old document.
    BigText->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    BigText->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_CRLF);
    // Keeps UTF-16 offsets by line, so a character offset in a long text need not be counted from
    // the start.
    BigText->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX,
                           QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    BigText->SetReadOnly(true);
    // Nothing to undo in a viewer; a large value is never kept twice for it.
    BigText->LockUndo();
    BigText->SetTabWidth(4);
    // The horizontal scroll bar as wide as the longest line shown so far.
    BigText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
    BigText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);

    FindPanel = new QFrame(this);
    FindPanel->setObjectName(QStringLiteral("FindPanel"));
    FindPanel->setFrameShape(QFrame::StyledPanel);
    auto *find = new QHBoxLayout(FindPanel);
    find->setContentsMargins(4, 2, 4, 2);
    CloseFindButton = new QToolButton(FindPanel);
    CloseFindButton->setObjectName(QStringLiteral("CloseFindButton"));
    CloseFindButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    CloseFindButton->setAutoRaise(true);
    FindEdit = new QLineEdit(FindPanel);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setToolTip(QStringLiteral("Use Enter to search forward and Shift-Enter to search "
                                        "back or up and down arrows."));
    FindForwardButton = new QToolButton(FindPanel);
    FindForwardButton->setObjectName(QStringLiteral("FindForwardButton"));
    FindForwardButton->setArrowType(Qt::DownArrow);
    FindBackButton = new QToolButton(FindPanel);
    FindBackButton->setObjectName(QStringLiteral("FindBackButton"));
    FindBackButton->setArrowType(Qt::UpArrow);
    find->addWidget(CloseFindButton);
    find->addWidget(new QLabel(QStringLiteral("Find:"), FindPanel));
    find->addWidget(FindEdit, 1);
    find->addWidget(FindForwardButton);
    find->addWidget(FindBackButton);
    FindPanel->hide();
    FindEdit->installEventFilter(this);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(true);
    ViewComboBox = new QComboBox(status);
    ViewComboBox->setObjectName(QStringLiteral("ViewComboBox"));
    // The list index is compared with the tvk values, so the names must come in the same order as
    // those.
    ViewComboBox->addItems(TTextViewRender::ViewNames());
    Wrap = new QCheckBox(QStringLiteral("Wrap"), status);
    Wrap->setObjectName(QStringLiteral("Wrap"));
    LengthStatusPane = new QLabel(QStringLiteral("Length: 0"), status);
    LengthStatusPane->setObjectName(QStringLiteral("LengthStatusPane"));
    LengthStatusPane->setMinimumWidth(120);
    CaretStatusPane = new QLabel(QStringLiteral("CaretPos: 0"), status);
    CaretStatusPane->setObjectName(QStringLiteral("CaretStatusPane"));
    CaretStatusPane->setMinimumWidth(120);
    status->addWidget(ViewComboBox);
    status->addWidget(Wrap);
    status->addWidget(LengthStatusPane);
    status->addWidget(CaretStatusPane, 1);

    layout->addWidget(BigText, 1);
    layout->addWidget(FindPanel);
    layout->addWidget(status);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const auto item = [this](const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = PopupMenu->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { BigText->copy(); });
    item(QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
         [this] { BigText->SelectAll(); });
    item(QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowFindBar(); });
    PopupMenu->addAction(QStringLiteral("Close"), this, [this] { close(); });

    BigText->OnContextPopup = [this](QPoint MousePos, bool &Handled) {
        Handled = true;
        // A negative x is taken as a menu called without the mouse, and the menu then opens at the
        // editor's corner.
        const QPoint at = MousePos.x() < 0 ? BigText->mapToGlobal(QPoint(0, 0))
                                           : BigText->viewport()->mapToGlobal(MousePos);
        PopupMenu->popup(at);
    };
    BigText->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers Modifiers) {
        if (Key == Qt::Key_Escape && Modifiers == Qt::NoModifier) {
            Key = 0;
            close();
        } else if (Key == Qt::Key_F && Modifiers == Qt::ControlModifier) {
            Key = 0;
            ShowFindBar();
        }
    };
    connect(BigText, &SqlEditor::statusChanged, this, [this](int) { SetupCaretLabel(); });
    // A reported change only drops the cached count; SetupCaretLabel counts again when it needs
    // to, so moving the caret does not scan the text.
    connect(BigText, &QsciScintilla::textChanged, this, [this] { FCrLfBreaks = -1; });
    connect(ViewComboBox, &QComboBox::activated, this, [this](int) { Setup(); });
    connect(Wrap, &QCheckBox::clicked, this, [this](bool on) { ApplyWrap(on); });
    connect(CloseFindButton, &QToolButton::clicked, this, [this] { HideFindBar(); });
    connect(FindForwardButton, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(FindBackButton, &QToolButton::clicked, this, [this] { FindNext(false); });
}

void TTextViewForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    HasBeenShown = true;
}

// The box keeps the user's choice, while the mode in effect also depends on the view, so Setup
// calls this again after a change of view.
void TTextViewForm::ApplyWrap(bool WordWrap)
{
    Wrap->setChecked(WordWrap);
    // Only the plain views wrap; the others keep their columns.
    const int view = ViewComboBox->currentIndex();
    const bool wrap = WordWrap && (view == tvkText || view == tvkTextCodes);
    BigText->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    BigText->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, wrap ? 0 : 1);
}

// Holds good only while the editor still shows the plain view; Setup calls it before loading
// anything.
qsizetype TTextViewForm::PlainCaret() const
{
    // The editor holds the value's text as it is, its own line breaks included.
    return BigText->RowColToCharIndex(BigText->CaretXY());
}

// Empties the editor and opens it for appended pieces. EndChunks must follow, or the editor stays
// writable and without its notices.
void TTextViewForm::BeginChunks(qint64 Utf8Length)
{
    BigText->FlushTextChange();
    BigText->SetReadOnly(false);
    // The pieces go in without the editor's per-change notices: those mark every new line for
    // the change tracker, which costs a marker a line on a large dump and means nothing here.
    BigText->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    BigText->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, -1);
    BigText->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    // Utf8Length only reserves room, so that the buffer need not grow piece by piece; a low
    // estimate costs time, not text.
    BigText->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, (unsigned long)(Utf8Length + 1));
}

// Puts the editor back to read-only, with the caret at the start and the text counted as
// unmodified. Setup places the caret only after this.
void TTextViewForm::EndChunks()
{

    BigText->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                           (unsigned long)(QsciScintillaBase::SC_MOD_BEFOREINSERT |
                                           QsciScintillaBase::SC_MOD_BEFOREDELETE));
    BigText->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    BigText->SetReadOnly(true);
    BigText->SetModified(false);
    // What the editor would have said after the change: the gutter follows the line count.
    emit BigText->linesChanged();
}

void TTextViewForm::Setup()
{
    TWaitCursor wait;
    const int view = std::clamp(ViewComboBox->currentIndex(), 0, int(tvkAnsi));
    // Leaving the plain view keeps its caret, so the other views open on the same text.
    // A new value (the caller sets CursorPos for it) starts where the caller says.
    const bool sameData =
        Data.constData() == FRendered.constData() && Data.size() == FRendered.size();
    // The other views leave CursorPos alone, so going from plain to hex to UTF-16 and back finds
    // the old caret.
    if (LastViewIndex == tvkText && sameData && !Data.isEmpty())
        CursorPos = PlainCaret();
    // For bytes that QByteArray owns, this reference keeps the buffer alive, so a different value
    // cannot turn up at the same address. Writing to Data detaches it and changes the address, so
    // the comparison above notices that too.
    FRendered = Data;
    const auto append = [this](QByteArrayView utf8) {
        BigText->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, (unsigned long)utf8.size(),
                               utf8.data());
    };

    qint64 caret = 0;
    switch (view) {
    case tvkText: {
        const QString text = TTextViewRender::Utf16Text(Data);
        BigText->LoadText(text);
        // A CursorPos beyond the end of a shorter text lands at its end.
        caret = std::min<qint64>(CursorPos, text.size());
        break;
    }
    case tvkTextCodes: {
        const QString text = TTextViewRender::Utf16Text(Data);
        BeginChunks(text.size() * 3 / 2 + 16);
        TTextViewRender::WriteTextCodes(text, CursorPos, &caret, append);
        EndChunks();
        break;
    }
    // The caret is capped at the size of the data: CursorPos 5 means byte 10, but in a value of 7
    // bytes it means 7.
    case tvkHex:
        BeginChunks(TTextViewRender::HexLength(Data.size()));
        TTextViewRender::WriteHex(Data, append);
        EndChunks();
        // The plain view shows two bytes a character.
        caret = TTextViewRender::HexCaret(std::min<qint64>(2 * qint64(CursorPos), Data.size()));
        break;
    case tvkUtf8: {
        QString text;
        if (!TTextViewRender::Utf8Text(Data, text)) {
            // When Utf8Text refuses the bytes, the hex view takes over. setCurrentIndex does not
            // fire activated, hence the direct call to Setup; it goes one level deep, as the hex
            // branch never falls back.
            ViewComboBox->setCurrentIndex(tvkHex);
            // Stops the second pass from reading the caret again; CursorPos already has it.
            LastViewIndex = tvkUtf8;
            Setup();
            return;
        }
        BigText->LoadText(text);
        break;
    }
    case tvkUtf16:
        BigText->LoadText(TTextViewRender::Utf16Text(Data));
        break;
    case tvkAnsi:
        BigText->LoadText(TTextViewRender::AnsiText(Data));
        break;
    }
    ApplyWrap(Wrap->isChecked());
    // The UTF-8, UTF-16 and ANSI views leave caret at 0, so the position the load left stays. The
    // upper bound keeps the lookup inside the text.
    if (caret > 0 && caret <= BigText->TextLength())
        BigText->SetCaretXY(BigText->CharIndexToRowCol(int(caret)));
    else
        BigText->EnsureCursorPosVisible();

    LastViewIndex = view;
    SetupCaretLabel();
    if (isVisible())
        BigText->setFocus();
}

// Runs at each status change of the editor and at the end of Setup. CursorPos counts in the plain
// view's text, so only that view shows an offset.
void TTextViewForm::SetupCaretLabel()
{
    const int view = ViewComboBox->currentIndex();
    if (view == tvkText)
        CaretStatusPane->setText(QStringLiteral("CaretPos: ") +
                                 QString::number(BigText->RowColToCharIndex(BigText->CaretXY())));
    else
        CaretStatusPane->clear();
    if (view == tvkHex) {
        LengthStatusPane->setText(QStringLiteral("Bytes: ") + QString::number(Data.size()));
    } else {
        // Line breaks count once, CR LF too.
        if (FCrLfBreaks < 0)
            FCrLfBreaks = int(BigText->Text().count(QStringLiteral("\r\n")));
        // The text a, CR LF, b has length 4 and one such break, so it shows 3.
        const int chars = BigText->TextLength() - FCrLfBreaks;
        LengthStatusPane->setText(QStringLiteral("Chars: ") + QString::number(chars));
    }
}

void TTextViewForm::ShowFindBar()
{
    FindPanel->show();
    FindEdit->setFocus();
    // Selected, so that typing replaces the last search.
    FindEdit->selectAll();
}

void TTextViewForm::HideFindBar()
{
    FindPanel->hide();
    BigText->setFocus();
}

bool TTextViewForm::FindNext(bool Forward)
{
    const QString text = FindEdit->text();
    // An empty std::function would throw when called, so a missing routine counts as not found.
    if (text.isEmpty() || !FindRoutine)
        return false;
    const TFindUserChoices choices{Forward ? frucDown : frucUp, frucWrap};
    const bool found = FindRoutine(*BigText, nullptr, text, choices);
    if (found)
        BigText->EnsureCursorPosVisible();
    return found;
}

bool TTextViewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the line edit. Shift turns only Enter around, and Esc
    // closes the find bar, not the window.
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FindNext(!shift);
            return true;
        case Qt::Key_Down:
            FindNext(true);
            return true;
        case Qt::Key_Up:
            FindNext(false);
            return true;
        case Qt::Key_Escape:
            HideFindBar();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
