#pragma once

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// What the number and the date format dialogs share: the box that keeps a format for later
// columns of the same name, and the right-aligned "OK" (default) and "Cancel" buttons.
QCheckBox *MakePersistentCheckbox(QWidget *Parent);
QHBoxLayout *MakeOkCancelRow(QDialog *Dialog, QPushButton *&OKButton, QPushButton *&CancelButton);
