/*
 * Builds the widgets that the format dialogs have in common, so that their texts, object names and
 * button behavior stay the same.
 */
#include "querytab/rundialogs/FormatDialogParts.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QCheckBox *MakePersistentCheckbox(QWidget *Parent)
{
    auto *box = new QCheckBox(QObject::tr("Use for future columns with this name"), Parent);
    box->setObjectName(QStringLiteral("PersistentCheckbox"));
    box->setToolTip(QObject::tr("Check to define a column format and use it for any future "
                                "columns with the same name and type."));
    return box;
}

// Sets both pointers for the caller, who must add the returned row to a layout of the dialog.
QHBoxLayout *MakeOkCancelRow(QDialog *Dialog, QPushButton *&OKButton, QPushButton *&CancelButton)
{
    OKButton = new QPushButton(QObject::tr("OK"), Dialog);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QObject::tr("Cancel"), Dialog);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter must not trigger Cancel when it has the focus: an auto-default button would become the
    // default there, so this is switched off and Enter stays with OK.
    CancelButton->setAutoDefault(false);
    QObject::connect(OKButton, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(CancelButton, &QPushButton::clicked, Dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    return row;
}
