/*
 * Lays out the failed statement's message above a row of choices and maps Stop to reject and
 * Continue to accept, so the dialog's result code carries the decision. The ignore box is only a
 * state that the caller reads afterwards. Setup fills in the text and picks the default button
 * before the dialog is shown; showing it then puts the focus on that same button.
 */
#include "SqlErrorDlg.h"

#include "foundation/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSQLErrorDlg::TSQLErrorDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SQLErrorDlg"));
    setWindowTitle(QStringLiteral("SQL Error"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(520, 300);
    auto *layout = new QVBoxLayout(this);
    errorText = new QPlainTextEdit(this);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setReadOnly(true);
    errorText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    errorText->setFont(QFont(QStringLiteral("Courier New")));
    layout->addWidget(errorText, 1);

    auto *row = new QHBoxLayout;
    IgnoreAllErrors = new QCheckBox(QStringLiteral("Ignore all errors (current run)"), this);
    IgnoreAllErrors->setObjectName(QStringLiteral("IgnoreAllErrors"));
    WrapCheckBox = new QCheckBox(QStringLiteral("Wrap"), this);
    WrapCheckBox->setObjectName(QStringLiteral("WrapCheckBox"));
    WrapCheckBox->setToolTip(QStringLiteral("Word wrap error messages"));
    WrapCheckBox->setChecked(true);
    StopButton = new QPushButton(QStringLiteral("&Stop"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setToolTip(QStringLiteral("Stop running the script"));
    ContinueButton = new QPushButton(QStringLiteral("&Continue"), this);
    ContinueButton->setObjectName(QStringLiteral("ContinueButton"));
    ContinueButton->setToolTip(QStringLiteral("Continue running the script"));
    ContinueButton->setDefault(true);
    row->addWidget(IgnoreAllErrors);
    row->addStretch();
    row->addWidget(WrapCheckBox);
    row->addWidget(StopButton);
    row->addWidget(ContinueButton);
    layout->addLayout(row);

    connect(StopButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ContinueButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(WrapCheckBox, &QCheckBox::toggled, this, &TSQLErrorDlg::WrapCheckBoxClick);
    // The box was ticked before its signal was connected, so the handler is called once here to
    // bring the scroll bars in line with it.
    WrapCheckBoxClick();
}

void TSQLErrorDlg::Setup(const QString &ErrorText, const QString &FontName, bool CanContinue,
                         bool StopByDefault)
{
    // An empty name keeps the fixed-width font from the constructor; otherwise just the family
    // changes and the size stays.
    if (!FontName.isEmpty()) {
        QFont font = errorText->font();
        font.setFamily(FontName);
        errorText->setFont(font);
    }
    errorText->setPlainText(ErrorText);
    ContinueButton->setEnabled(CanContinue);
    IgnoreAllErrors->setEnabled(CanContinue);
    // Continue is the default only when it is possible and Stop was not asked for: CanContinue
    // true with StopByDefault true still makes Stop the default, though Continue stays enabled.
    const bool continueByDefault = CanContinue && !StopByDefault;
    ContinueButton->setDefault(continueByDefault);
    StopButton->setDefault(!continueByDefault);
    (continueByDefault ? ContinueButton : StopButton)->setFocus();
}

void TSQLErrorDlg::WrapCheckBoxClick()
{
    // Wrapped text fits the width and needs no horizontal bar; unwrapped lines can run past the
    // edge, so the bar is then kept on.
    const bool wrap = WrapCheckBox->isChecked();
    errorText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    errorText->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TSQLErrorDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Follows the default chosen in Setup when focusing below. The two must agree, because a
    // focused push button in a dialog takes Enter for itself.
    MakeFullyVisible(this);
    (ContinueButton->isDefault() ? ContinueButton : StopButton)->setFocus();
}
