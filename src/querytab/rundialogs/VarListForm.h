#pragma once

#include "VarListModel.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TKStringGrid;

// The substitution-variable dialog, which also edits the defined variables: a thin window over
// TVarListModel.
class TVarListForm : public QDialog
{
    Q_OBJECT
public:
    TVarListForm(TVarManager &aVarManager, QWidget *parent = nullptr);

    void SetStatementSubstitutionMode();
    void SetDefineEditorMode();

    // Whether the statement is shown before and after substitution ("HideBeforeAfterSQL" off).
    bool ShowSample = true;

    TVarListModel &Model() { return FModel; }
    TKStringGrid *VarGrid = nullptr;
    QWidget *SamplePanel = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QWidget *EditPanel = nullptr;
    QPushButton *NewVarButton = nullptr;
    QPushButton *DeleteVarButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void VarGridSetEditText(int row, int column);
    void NewVarButtonClick();
    void DeleteVarButtonClick();
    void SizeValueColumn();

    TVarListModel FModel;
    bool FFilling = false;
    int FFullHeight = 0;
};
