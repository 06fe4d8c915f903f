/*
 * Shows and edits the numeric format of result columns in a small modal-style dialog with fixed
 * size. The caller loads a format into the widgets, lets the user change them and copies the
 * widgets' state back. Nothing is written to the caller's format until that last step, so a
 * cancelled dialog can simply be ignored.
 */
#include "querytab/rundialogs/FormatNumberForm.h"

#include "querytab/rundialogs/FormatDialogParts.h"

#include "foundation/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormatNumberForm::TFormatNumberForm(QWidget *PopupParent) : QDialog(PopupParent)
{
    setObjectName(QStringLiteral("FormatNumberForm"));
    setWindowTitle(QObject::tr("Number format"));

    DecimalPlacesLabel = new QLabel(QObject::tr("Decimal Places:"), this);
    DecimalPlacesSpinEdit = new QSpinBox(this);
    DecimalPlacesSpinEdit->setObjectName(QStringLiteral("DecimalPlacesSpinEdit"));
    // The spin box clamps what it is given: a count above MaxDecimalPlaces is shown as the
    // maximum, and a negative one as 0. GetCurrentFormat then returns the clamped number.
    DecimalPlacesSpinEdit->setRange(0, TColumnFormatNumeric::MaxDecimalPlaces);
    DecimalPlacesLabel->setBuddy(DecimalPlacesSpinEdit);
    ThousandSeparatorCheckBox = new QCheckBox(QObject::tr("Display Thousand Separator"), this);
    ThousandSeparatorCheckBox->setObjectName(QStringLiteral("ThousandSeparatorCheckBox"));
    CurrencySymbolCheckBox = new QCheckBox(QObject::tr("Display Currency Symbol"), this);
    CurrencySymbolCheckBox->setObjectName(QStringLiteral("CurrencySymbolCheckBox"));
    PersistentCheckbox = MakePersistentCheckbox(this);

    auto *places = new QHBoxLayout;
    places->addWidget(DecimalPlacesLabel);
    places->addWidget(DecimalPlacesSpinEdit);
    places->addStretch();
    QHBoxLayout *buttons = MakeOkCancelRow(this, OKButton, CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(places);
    layout->addWidget(ThousandSeparatorCheckBox);
    layout->addWidget(CurrencySymbolCheckBox);
    layout->addSpacing(6);
    layout->addWidget(PersistentCheckbox);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A fixed dialog border: the window takes the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Leaves PersistentCheckbox alone, as that choice is not part of the format; it is read from the
// widget directly.
void TFormatNumberForm::SetCurrentFormat(const TColumnFormatNumeric &Format)
{
    DecimalPlacesSpinEdit->setValue(Format.DecimalPlaces);
    ThousandSeparatorCheckBox->setChecked(Format.ThousandSeparator);
    CurrencySymbolCheckBox->setChecked(Format.CurrencySymbol);
}

// Overwrites just these three fields.
void TFormatNumberForm::GetCurrentFormat(TColumnFormatNumeric &Format) const
{
    Format.DecimalPlaces = DecimalPlacesSpinEdit->value();
    Format.ThousandSeparator = ThousandSeparatorCheckBox->isChecked();
    Format.CurrencySymbol = CurrencySymbolCheckBox->isChecked();
}

// Centers on the window around the parent, or passes null when the dialog has no parent.
void TFormatNumberForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterFormOnForm(this, parentWidget() ? parentWidget()->window() : nullptr, true);
}
