/*
 * Builds a read-only, fixed-pitch text window with an Ok button and one that copies the text. The
 * constructor leaves Memo1 empty; the report is set through that public member.
 */
#include "DiagnosticsForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConnDiagnosticsForm::TConnDiagnosticsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnDiagnosticsForm"));
    setWindowTitle(QStringLiteral("Connection Diagnostics"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, which keeps text aligned in columns
    // readable.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal size = QApplication::font().pointSizeF();
    // pointSizeF is -1 for a font sized in pixels; the system font then keeps its own size. An
    // application font of 9 points gives 10 here.
    if (size > 0)
        mono.setPointSizeF(size + 1);
    Memo1->setFont(mono);
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *copy = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
    copy->setObjectName(QStringLiteral("CopyToClipButton"));
    connect(copy, &QPushButton::clicked, this, &TConnDiagnosticsForm::CopyToClipButtonClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(copy);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TConnDiagnosticsForm::CopyToClipButtonClick()
{
    QApplication::clipboard()->setText(Memo1->toPlainText());
}
