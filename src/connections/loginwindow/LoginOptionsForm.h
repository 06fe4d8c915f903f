#pragma once

#include "DriverSettingsCopies.h"
#include "LoginSession.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TProtocolMap;

// "Login Options": the login window's options and the driver settings per database type
// (client library files and extra properties), edited in working copies until OK.
class TRivazAOptionsForm : public QDialog
{
    Q_OBJECT

public:
    TRivazAOptionsForm(const TProtocolMap &AMap, QWidget *parent = nullptr);

    // Selects the database type of that display name (letter case ignored); an unknown name
    // changes nothing.
    void SetProtocol(const QString &AOurProtocolString);
    void SetOptions(const TLoginOptions &AOptions, bool ForceNoPasswords);
    TLoginOptions Options() const;
    // Hands the changed driver settings to AMap; true when any changed.
    bool SaveLibraryChanges(TProtocolMap &AMap) const;
    void DriverFileButtonClick(QLineEdit *Edit);

    QCheckBox *FocusUsername;
    QCheckBox *AllowPasswordSaving;
    QCheckBox *AutoAddLogins;
    QComboBox *ProtocolComboBox;
    QLineEdit *DriverFile32Edit;
    QLineEdit *DriverFile64Edit;
    QPlainTextEdit *ProtocolPropertiesMemo;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ProtocolComboBoxSelect();
    void DBOptionsChange();

    TDriverSettingsCopies FTempProtocolList;
    bool FIgnore = false;
};
