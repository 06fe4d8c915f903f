#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The dialog shown when a statement of a run fails: stop, continue, or ignore every further
// error of the run.
class TSQLErrorDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSQLErrorDlg(QWidget *parent = nullptr);

    // Shows the error; without CanContinue (last statement, single statement, run ending) only
    // Stop is offered. StopByDefault makes Stop the button that Enter presses even when
    // Continue is offered (the script asked to end at an error).
    void Setup(const QString &ErrorText, const QString &FontName, bool CanContinue,
               bool StopByDefault = false);

    QPlainTextEdit *errorText = nullptr;
    QCheckBox *IgnoreAllErrors = nullptr;
    QPushButton *StopButton = nullptr;
    QPushButton *ContinueButton = nullptr;
    QCheckBox *WrapCheckBox = nullptr;

    void WrapCheckBoxClick();

protected:
    void showEvent(QShowEvent *event) override;
};
