/*
 * Shows a one-line prompt window whose controls are placed by hand. ExecInputQuery creates it,
 * fills it through Setup, runs it modally and copies the text back on acceptance, while
 * KvInputQuery takes the route through the dialog provider. On showing, the window is widened for
 * its prompt, then centred, then pulled into the work area. Width changes end in LayoutForWidth,
 * which keeps the distances to the right edge that the constructor set.
 */
#include "foundation/dialogs/InputForm.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
// The positions in the constructor are laid out for this width, and LayoutForWidth derives the
// right-hand gaps from it and from the same literals 317, 165 and 253; change them together.
constexpr int ClientWidth = 339;
constexpr int ClientHeight = 105;
constexpr int ButtonPanelHeight = 43;
constexpr int LabelLeft = 11;
} // namespace

TInputForm::TInputForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("Input"));
    // A hidden window gets its resize event when it is shown, so resizeEvent does not run here
    // while the edit and buttons are still null.
    resize(ClientWidth, ClientHeight);
    setMinimumSize(ClientWidth, ClientHeight);
    // Equal minimum and maximum heights leave the width as the one size the user can change.
    setMaximumHeight(ClientHeight);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, ClientWidth, ClientHeight - ButtonPanelHeight);
    InputLabel = new QLabel(panel);
    InputLabel->setObjectName(QStringLiteral("InputLabel"));
    InputLabel->setTextFormat(Qt::PlainText);
    InputLabel->move(LabelLeft, 8);
    InputEdit = new QLineEdit(panel);
    InputEdit->setObjectName(QStringLiteral("InputEdit"));
    InputEdit->setGeometry(LabelLeft, 31, 317, InputEdit->sizeHint().height());

    auto *buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    buttonPanel->setGeometry(0, ClientHeight - ButtonPanelHeight, ClientWidth, ButtonPanelHeight);
    OkButton = new QPushButton(QStringLiteral("Ok"), buttonPanel);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setGeometry(165, 6, 75, 25);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), buttonPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(253, 6, 75, 25);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    InputEdit->setFocus();
}

void TInputForm::Setup(const QString &caption, const QString &prompt, const QString &value)
{
    setWindowTitle(caption);
    InputLabel->setText(prompt);
    // No layout manages the label, and FitToPrompt reads its width, so it must be sized to the new
    // text here.
    InputLabel->adjustSize();
    InputEdit->setText(value);
    InputEdit->selectAll();
}

void TInputForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutForWidth();
}

void TInputForm::LayoutForWidth()
{
    const int w = width();
    // The panels are found by object name, so these names must match the ones set in the
    // constructor.
    if (QWidget *panel = findChild<QWidget *>(QStringLiteral("Panel1")))
        panel->resize(w, panel->height());
    if (QWidget *panel = findChild<QWidget *>(QStringLiteral("ButtonPanel")))
        panel->resize(w, panel->height());
    // At a width of 500 the edit becomes 500 - 11 - 11 = 478 wide, Ok moves to 326 and Cancel to
    // 414.
    InputEdit->resize(w - LabelLeft - (ClientWidth - LabelLeft - 317), InputEdit->height());
    OkButton->move(w - (ClientWidth - 165), OkButton->y());
    CancelButton->move(w - (ClientWidth - 253), CancelButton->y());
}

void TInputForm::FitToPrompt()
{
    // A long prompt widens the window so that it can be read whole, up to half the width of the
    // screen's work area; the label keeps a margin on the right as on the left.
    const int needed = InputLabel->x() + InputLabel->width() + LabelLeft;
    if (width() >= needed)
        return;
    const QScreen *screen = ScreenOfWidget(parentWidget() ? parentWidget() : this);
    const int limit =
        screen ? int(std::lround(screen->availableGeometry().width() * 50 / 100.0)) : needed;
    // A prompt 400 wide needs 422: a work area 1920 wide allows that, one 800 wide stops it at
    // 400.
    const int w = std::min(needed, limit);
    if (w > width()) {
        // Raising the minimum keeps the user from shrinking the window below the prompt again.
        setMinimumWidth(w);
        resize(w, height());
        LayoutForWidth();
    }
}

// The width must be final before centring, which uses the frame's size.
void TInputForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitToPrompt();
    // Centred over the owner now that the window's frame is known.
    if (QWidget *owner = parentWidget()) {
        const QRect o = owner->window()->frameGeometry();
        const QRect f = frameGeometry();
        move(o.x() + (o.width() - f.width()) / 2, o.y() + (o.height() - f.height()) / 2);
    }
    MakeFullyVisible(this);
}

bool TInputForm::KvInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                              QWidget *AFormToCenterOn)
{
    // valueIsDefault stays false, so AValue is not marked as a default for a run no one can
    // answer.
    return ShowInputQuery(ACaption, APrompt, AValue, AFormToCenterOn);
}

bool TInputForm::ExecInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                                QWidget *AFormToCenterOn)
{
    QWidget *owner = AFormToCenterOn ? AFormToCenterOn->window() : ApplicationMainForm();
    TInputForm form(owner);
    form.Setup(ACaption, APrompt, AValue);
    if (form.exec() != QDialog::Accepted)
        return false;
    AValue = form.InputEdit->text();
    return true;
}
