#pragma once

#include <QDialog>

class QLineEdit;

// Host, port and database of a server connection ("Database server details").
class TRivazADBEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRivazADBEditForm(QWidget *parent = nullptr);

    QLineEdit *HostEdit;
    QLineEdit *PortEdit;
    QLineEdit *DatabaseEdit;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the dialog over Parent with the three values; true with the edited values on OK.
bool EditServerDetails(QWidget *Parent, QString &Host, QString &Port, QString &Database);
