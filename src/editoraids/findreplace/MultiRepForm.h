#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

// "Multiline Replace": two memos (what to replace and what with) and two options. The
// replacing itself is TMultiLineReplace's.
class TMultiRepForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMultiRepForm(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPlainTextEdit *Memo2;
    QCheckBox *CaseSensitiveCheckBox;
    QCheckBox *OnlySelectionCheckbox;
};
