#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The one-line input window: a prompt, an edit and Ok/Cancel, centred over its owner.
class TInputForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputForm(QWidget *owner = nullptr);

    // Asks through the dialog provider; true with `AValue` set on OK, else `AValue` untouched.
    static bool KvInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                             QWidget *AFormToCenterOn);
    // The real window, run modally (what the production provider calls).
    static bool ExecInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                               QWidget *AFormToCenterOn);

    void Setup(const QString &caption, const QString &prompt, const QString &value);

    QLabel *InputLabel = nullptr;
    QLineEdit *InputEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // Widens the window so that a long prompt can be read whole (up to half the work area).
    void FitToPrompt();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Keeps the edit and the buttons anchored to the right edge.
    void LayoutForWidth();
};
