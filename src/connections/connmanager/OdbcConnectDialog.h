#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Lets the user pick an ODBC data source or driver, or type a connect string. The list holds
// "DSN=name" for every data source and "DRIVER={name}" for every driver; picking one puts it
// into the edit ("ConnectEdit"), which is the dialog's result.
class TOdbcConnectDialog : public QDialog
{
    Q_OBJECT

public:
    TOdbcConnectDialog(const QStringList &DataSources, const QStringList &Drivers,
                       const QString &Start, QWidget *parent = nullptr);
    QString ConnectString() const;

private:
    QListWidget *m_list;
    QLineEdit *m_edit;
};
