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

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonHeight = 25;
constexpr int ButtonSpacing = 8;
constexpr int MinButtonWidth = 75;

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
    return QStyle::SP_CustomBase;
}

} // namespace

TMessageForm::TMessageForm(const TMessageDialogRequest &request, QWidget *parent)
    : QDialog(parent), m_helpContext(request.helpContext), m_escape(EscapeButtonOf(request.buttons))
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(request.custom && !request.title.isEmpty() ? request.title
                                                              : MessageDialogTitle(request.type));

    const QStyle::StandardPixmap icon = iconOf(request.type);
    if (icon != QStyle::SP_CustomBase) {
        m_icon = new QLabel(this);
        m_icon->setObjectName(QStringLiteral("Image"));
        m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(IconSize, IconSize));
    }
    m_message = new QLabel(request.text, this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        const auto kind = TMsgDlgBtn(b);
        if (!request.buttons.contains(kind))
            continue;
        auto *button = new QPushButton(StandardButtonCaption(kind), this);
        button->setObjectName(QString::fromLatin1(buttonNames[b]));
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

QPushButton *TMessageForm::Button(TMsgDlgBtn kind) const
{
    const qsizetype i = m_kinds.indexOf(kind);
    return i < 0 ? nullptr : m_buttons[i];
}

void TMessageForm::LayoutControls(bool hasIcon)
{
    const QFontMetrics metrics(font());
    int buttonWidth = MinButtonWidth;
    for (QPushButton *b : m_buttons) {
        QString plain = b->text();
        plain.remove(QLatin1Char('&'));
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(plain) + 16);
    }
    const int rowWidth = m_buttons.isEmpty() ? 0
                                             : int(m_buttons.size()) * buttonWidth +
                                                   int(m_buttons.size() - 1) * ButtonSpacing;

    // The text wraps at half the screen's width, as long lines of a message would otherwise
    // make a box wider than the screen.
    const QScreen *screen = ScreenOfWidget(parentWidget());
    const int maxTextWidth =
        std::max(200, (screen ? screen->availableGeometry().width() : 800) / 2);
    const int textLeft = Margin + (hasIcon ? IconSize + Margin : 0);
    QRect textRect = metrics.boundingRect(QRect(0, 0, maxTextWidth, 100000),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, m_message->text());
    const int textWidth = std::max(textRect.width(), 1) + 2;
    const int textHeight = std::max(m_message->heightForWidth(textWidth), textRect.height());

    const int contentWidth = std::max(textLeft + textWidth + Margin, rowWidth + 2 * Margin);
    const int textBlockHeight = std::max(hasIcon ? IconSize : 0, textHeight);
    if (m_icon)
        m_icon->setGeometry(Margin, Margin, IconSize, IconSize);
    const int textTop =
        Margin + (hasIcon && textHeight < IconSize ? (IconSize - textHeight) / 2 : 0);
    m_message->setGeometry(textLeft, textTop, textWidth, textHeight);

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
        if (QPushButton *b = Button(m_escape))
            b->click();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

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
        form.move(corner);
        const QRect frame = form.frameGeometry();
        form.move(GetCenteredPosition(frame.width(), frame.height(), owner->window()));
    }
    MakeFullyVisible(&form);
}

int ExecMessageForm(const TMessageDialogRequest &request)
{
    QWidget *owner = MessageOwner(request.parent);
    TMessageForm form(request, owner);
    if (request.custom && !request.captions.isEmpty())
        SetDialogButtonCaptions(form, request.captions);
    form.SetPlacementOwner(owner);
    return form.exec();
}
