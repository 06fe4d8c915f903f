#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class SqlEditor;

// The "Text Editor" dialog: a long text value of the record in edit, with its line-break
// choice. Ctrl+Enter or Shift+Enter accepts, Esc cancels, Ctrl+Tab types a TAB.
class TTextEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTextEditorForm(QWidget *parent = nullptr);
    ~TTextEditorForm() override;

    SqlEditor *SynEdit1;
    QComboBox *EOLComboBox;
    QCheckBox *WrapEditorCheckBox;
    QPushButton *OkButton;
    QPushButton *CancelButton;

    void ApplyWrap(bool WordWrap);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
