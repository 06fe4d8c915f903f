/*
 * Builds a dialog around a plain text box of words and offers KeptLines, a static filter from text
 * to list. The dialog does not apply the filter itself: its buttons just accept or reject, and the
 * public memo is there for the caller to fill and read.
 */
#include "WordListEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TWordListEditorForm::TWordListEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WordListEditorForm"));
    setWindowTitle(QStringLiteral("List Editor"));
    auto *layout = new QVBoxLayout(this);
    WordListLabel = new QLabel(QStringLiteral("Word List:"), this);
    WordListMemo = new QPlainTextEdit(this);
    WordListMemo->setObjectName(QStringLiteral("WordListMemo"));
    WordListMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    CommentLabel = new QLabel(
        QStringLiteral("Type words one per line.  Prefix words with a minus to remove them."),
        this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(WordListLabel);
    layout->addWidget(WordListMemo);
    layout->addWidget(CommentLabel);
    layout->addWidget(buttons);
    resize(360, 420);
}

// Nothing is trimmed or merged: the lines "from", "", "-", "-where", "from" give "from", "-where",
// "from", and a line of one blank is kept.
QStringList TWordListEditorForm::KeptLines(const QString &Text)
{
    QStringList kept;
    for (const QString &line : Text.split(QLatin1Char('\n')))
        if (!line.isEmpty() && line != QLatin1String("-"))
            kept << line;
    return kept;
}
