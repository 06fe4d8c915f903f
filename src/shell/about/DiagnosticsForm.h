#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Connection Diagnostics": the connection's diagnostics report, read-only, with a button that
// copies all of it.
class TConnDiagnosticsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TConnDiagnosticsForm(QWidget *parent = nullptr);
    QPlainTextEdit *Memo1;
    void CopyToClipButtonClick();
};
