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

protected:
    // Ctrl+Tab types a tab into a memo; Tab alone moves on to the next control.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
