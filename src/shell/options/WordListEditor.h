#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// "List Editor": one word a line; a word with a leading minus asks for its removal.
class TWordListEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TWordListEditorForm(QWidget *parent = nullptr);
    QLabel *WordListLabel;
    QPlainTextEdit *WordListMemo;
    QLabel *CommentLabel;

    // The lines worth keeping: neither empty nor exactly "-", in order.
    static QStringList KeptLines(const QString &Text);
};
