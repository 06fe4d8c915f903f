/*
 * Shows a message box laid out by hand and returns the modal result of its closing.
 * ExecMessageForm chooses an owner, builds the form from the request, relabels the buttons if
 * asked and runs it. The constructor creates the controls and has LayoutControls measure and size
 * them. m_buttons and m_kinds run in parallel, so an index in one is valid in the other, and
 * Button relies on that. The owner is handed over before exec because placing happens in
 * showEvent, when the frame is known.
 */
#include "foundation/dialogs/MessageForm.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/help/HelpManager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonHeight = 25;
constexpr int ButtonSpacing = 8;
constexpr int MinButtonWidth = 75;

// Object names, not captions, indexed by the value of TMsgDlgBtn; the order here must follow that
// enumeration.
const char *const buttonNames[MsgDlgBtnCount] = {"Yes",     "No",       "OK",     "Cancel",
                                                 "Abort",   "Retry",    "Ignore", "All",
                                                 "NoToAll", "YesToAll", "Help",   "Close"};

QStyle::StandardPixmap iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    // Stands for "no icon": the constructor then leaves m_icon null and the text starts at the
    // left margin.
    return QStyle::SP_CustomBase;
}

} // namespace

TMessageForm::TMessageForm(const TMessageDialogRequest &request, QWidget *parent)
    : QDialog(parent), m_helpContext(request.helpContext), m_escape(EscapeButtonOf(request.buttons))
{
    setObjectName(QStringLiteral("MessageForm"));
    // A title in the request counts only for a custom box; otherwise the message type gives it.
    setWindowTitle(request.custom && !request.title.isEmpty() ? request.title
                                                              : MessageDialogTitle(request.type));

    const QStyle::StandardPixmap icon = iconOf(request.type);
    if (icon != QStyle::SP_CustomBase) {
        m_icon = new QLabel(this);
        m_icon->setObjectName(QStringLiteral("Image"));
        m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(IconSize, IconSize));
    }
    m_message = new QTextEdit(this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaking inside a word is allowed where needed, so a long path without spaces still fits the
    // text width.
    m_message->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // LayoutControls measures with a zero margin too; the two must agree or the text would not fit
    // its box.
    m_message->document()->setDocumentMargin(0);
    m_message->setReadOnly(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Click focus keeps the text out of the Tab order, so Tab moves among the buttons.
    m_message->setFocusPolicy(Qt::ClickFocus);
    // Drawn as a label: on the window's ground in its text colour.
    m_message->viewport()->setAutoFillBackground(false);
    QPalette textColours = m_message->palette();
    textColours.setColor(QPalette::Text, textColours.color(QPalette::WindowText));
    m_message->setPalette(textColours);
    m_message->setPlainText(request.text);

    // Buttons are created in enumeration order, which fixes their order from left to right.
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        const auto kind = TMsgDlgBtn(b);
        if (!request.buttons.contains(kind))
            continue;
        auto *button = new QPushButton(StandardButtonCaption(kind), this);
        button->setObjectName(QString::fromLatin1(buttonNames[b]));
        // Help leaves the box open; the other buttons close it with their own modal result.
        if (kind == mbHelp)
            connect(button, &QPushButton::clicked, this, &TMessageForm::ShowHelp);
        else
            connect(button, &QPushButton::clicked, this,
                    [this, kind] { done(ModalResultOf(kind)); });
        m_buttons << button;
        m_kinds << kind;
    }
    // Enter presses the focused button; the default button starts with the focus.
    if (QPushButton *def = Button(request.defaultButton)) {
        def->setDefault(true);
        def->setFocus();
    }
    LayoutControls(m_icon != nullptr);
}

// Null when the box has no such button, so callers must check.
QPushButton *TMessageForm::Button(TMsgDlgBtn kind) const
{
    const qsizetype i = m_kinds.indexOf(kind);
    return i < 0 ? nullptr : m_buttons[i];
}

void TMessageForm::LayoutControls(bool hasIcon)
{
    const QFontMetrics metrics(font());
    int buttonWidth = MinButtonWidth;
    // The buttons share the width of the widest caption. The "&" marking a shortcut key is not
    // drawn and is left out of the measure. A widest caption of 80 pixels gives 96, and three such
    // buttons take 3 * 96 + 2 * 8 = 304.
    for (QPushButton *b : m_buttons) {
        QString plain = b->text();
        plain.remove(QLatin1Char('&'));
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(plain) + 16);
    }
    const int rowWidth = m_buttons.isEmpty() ? 0
                                             : int(m_buttons.size()) * buttonWidth +
                                                   int(m_buttons.size() - 1) * ButtonSpacing;

    // The text wraps at half the screen's width, as long lines of a message would otherwise
    // make a box wider than the screen; a box taller than the screen scrolls its text.
    const QScreen *screen = ScreenOfWidget(parentWidget());
    const QSize area = screen ? screen->availableGeometry().size() : QSize(800, 600);
    const int maxTextWidth = std::max(200, area.width() / 2);
    const int textLeft = Margin + (hasIcon ? IconSize + Margin : 0);
    // Measured on a document of its own: the edit lays its own out for its present width.
    QTextDocument doc;
    doc.setDefaultFont(m_message->font());
    doc.setDocumentMargin(0);
    doc.setDefaultTextOption(m_message->document()->defaultTextOption());
    doc.setPlainText(m_message->toPlainText());
    doc.setTextWidth(maxTextWidth);
    // The first pass, at the largest width, finds the widest line; the second takes the height at
    // the width really used. An ideal width of 150.4 gives 151 + 2 = 153, so a short message gets
    // a narrow box.
    int textWidth = std::max(int(std::ceil(doc.idealWidth())), 1) + 2;
    doc.setTextWidth(textWidth);
    int textHeight = int(std::ceil(doc.size().height()));
    // Leaves room for the button row, the margins, the gap above the buttons and the title bar,
    // but keeps at least three lines of text. With an area 600 high and a title bar of 24, 499
    // pixels remain.
    const int maxTextHeight =
        std::max(metrics.lineSpacing() * 3, area.height() - ButtonHeight - 4 * Margin - 4 -
                                                style()->pixelMetric(QStyle::PM_TitleBarHeight));
    if (textHeight > maxTextHeight) {
        textHeight = maxTextHeight;
        m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Without the extra width the scroll bar would cover part of the measured width and the
        // lines would wrap again.
        textWidth += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }

    const int contentWidth = std::max(textLeft + textWidth + Margin, rowWidth + 2 * Margin);
    const int textBlockHeight = std::max(hasIcon ? IconSize : 0, textHeight);
    if (m_icon)
        m_icon->setGeometry(Margin, Margin, IconSize, IconSize);
    // Text lower than the icon is centred beside it: a height of 16 gives a top of 12 + 8 = 20.
    // Taller text starts level with the icon.
    const int textTop =
        Margin + (hasIcon && textHeight < IconSize ? (IconSize - textHeight) / 2 : 0);
    m_message->setGeometry(textLeft, textTop, textWidth, textHeight);

    // With a text block of 32 the buttons start at 60 and the window is 60 + 25 + 12 = 97 high.
    const int buttonTop = Margin + textBlockHeight + Margin + 4;
    int x = (contentWidth - rowWidth) / 2;
    for (QPushButton *b : m_buttons) {
        b->setGeometry(x, buttonTop, buttonWidth, ButtonHeight);
        x += buttonWidth + ButtonSpacing;
    }
    setFixedSize(contentWidth, buttonTop + ButtonHeight + Margin);
}

void TMessageForm::ShowHelp()
{
    if (m_helpContext != 0)
        THelpManager::Instance().HelpContext(m_helpContext);
    else
        THelpManager::Instance().ShowTableOfContents();
}

// Closing the window from its title bar arrives here too, so the caller gets mrCancel even from a
// box without a Cancel button.
void TMessageForm::reject()
{
    done(mrCancel);
}

void TMessageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PlaceMessageForm(*this, m_owner);
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the button gives Escape the same path and result as the mouse.
        if (QPushButton *b = Button(m_escape))
            b->click();
        // Returns even if no button was found: QDialog would otherwise take Escape as a rejection
        // and close the box.
        return;
    }
    // Works whether or not the box has a Help button.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The caller's window comes first, then the active one, then the main window; the result may still
// be null.
QWidget *MessageOwner(QWidget *parent)
{
    if (parent)
        return parent->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return ApplicationMainForm();
}

void PlaceMessageForm(TMessageForm &form, QWidget *owner)
{
    if (owner) {
        const QPoint corner = owner->window()->frameGeometry().topLeft();
        // Moving to the owner's corner first brings the box to the owner's screen before its frame
        // is measured.
        form.move(corner);
        const QRect frame = form.frameGeometry();
        form.move(GetCenteredPosition(frame.width(), frame.height(), owner->window()));
    }
    // Without an owner the box keeps its position and is just pulled inside the work area.
    MakeFullyVisible(&form);
}

int ExecMessageForm(const TMessageDialogRequest &request)
{
    QWidget *owner = MessageOwner(request.parent);
    TMessageForm form(request, owner);
    // Done before exec, so the box is shown and centred at the size its new captions need.
    if (request.custom && !request.captions.isEmpty())
        SetDialogButtonCaptions(form, request.captions);
    form.SetPlacementOwner(owner);
    return form.exec();
}
