#pragma once

#include "resultgrid/formatdlg/ColumnFormatNumeric.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Number format": decimal places, thousand separator and currency symbol for the selected
// result columns, and whether later columns of the same name keep the format.
class TFormatNumberForm : public QDialog
{
public:
    explicit TFormatNumberForm(QWidget *PopupParent = nullptr);

    // Shows the object's choices in the dialog, and stores the dialog's choices back.
    void SetCurrentFormat(const TColumnFormatNumeric &Format);
    void GetCurrentFormat(TColumnFormatNumeric &Format) const;

    QLabel *DecimalPlacesLabel;
    QSpinBox *DecimalPlacesSpinEdit;
    QCheckBox *ThousandSeparatorCheckBox;
    QCheckBox *CurrencySymbolCheckBox;
    QCheckBox *PersistentCheckbox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void showEvent(QShowEvent *event) override;
};
