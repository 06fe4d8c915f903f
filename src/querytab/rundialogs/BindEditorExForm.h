#pragma once

#include "GridStrings.h"

#include "resultgrid/grid/ColInfo.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QPushButton;
class TDataGrid;

// The row check of the bind editor: data type text and value in, false (with an error text,
// possibly empty) when the value does not fit.
using TValidateFunction =
    std::function<bool(const QString &TypeText, const QString &Value, QString &ErrorText)>;

// The bind editor: a grid of one row per parameter, in its simple form name and value, in
// its advanced form also direction and data type from fixed lists. The rows live in
// GridStrings (4 columns: name, direction, type, value), filled before ShowModalEx and read
// after it. Esc in the grid cancels the window.
class TBindEditorExForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBindEditorExForm(QWidget *parent = nullptr);
    ~TBindEditorExForm() override;

    TGridStrings &GridStrings() { return FSal; }
    // Lays the grid out, shows the window modally; the modal result (1 OK, 2 Cancel).
    int ShowModalEx(QWidget *APopupParent, const QStringList &TypeList,
                    TValidateFunction AValidateFunction);

    // The layout for the check box's state: 4 data columns or 2.
    void SetupBindGrid();
    bool Advanced() const;

    TDataGrid *BindGrid;
    QCheckBox *AdvancedCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int SalCol(int DataCol) const;
    void FinishRecordEdit(int Row, const TColInfoList &ColList, bool WasCanceled, bool &Allow);
    void EndGridEdit();
    bool InGrid(const QObject *o) const;
    void WatchGridKeys();

    TGridStrings FSal;
    QStringList FDataTypeList;
    QStringList FParamTypeList;
    TValidateFunction FValidateFunction;
    // Cut first thing in the destructor: hiding the dialog moves the focus, and the handler
    // must not run on a half-destroyed form.
    QMetaObject::Connection FFocusWatch;
};
