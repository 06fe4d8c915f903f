#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TLoginItem;

// "Stored Login Item Editor": one saved login, or several at once (the login window fills
// and reads it). Test Login connects a temporary connection through TestLogin.
class TRivazAEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRivazAEditForm(QWidget *parent = nullptr);

    // Greys the password (empty, disabled, note "(Disabled)") when passwords are not saved.
    void DisablePassword();
    // Multi-edit: "No change" texts, the name row hidden, a three-state read-only box,
    // "No change" first in the colour list, Test Login disabled.
    void SetMultiEdit(bool PasswordsAllowed);
    // Selects a colour by name (letter case ignored); none when unknown.
    void SetColorName(const QString &Name);
    void SetColorSample();
    // A record of what the dialog holds (protocol, user, password, database, flags,
    // isolation, auto script) and the Test Login action.
    void FillTestItem(TLoginItem &Item) const;
    void TestConnectButtonClick();

    QComboBox *ProtocolComboBox;
    QLineEdit *UsernameEdit;
    QLineEdit *PasswordEdit;
    QLabel *PasswordCommentLabel;
    QLineEdit *DatabaseEdit;
    QCheckBox *ReadOnlyCheckBox;
    QCheckBox *AutoCommitCheckBox;
    QWidget *TestConnectButton;
    QLineEdit *NameEdit;
    QComboBox *CategoryComboBox;
    QLineEdit *CommentEdit;
    QComboBox *ColorComboBox;
    QLabel *ColorPanel;
    QComboBox *IsolationLevelComboBox;
    QLineEdit *AutoScriptEdit;

    // Connects a temporary connection with the record and frees it; true on success.
    std::function<bool(TLoginItem &)> TestLogin;
    // Builds a database text for a protocol from the present one.
    std::function<QString(QWidget *, const QString &, const QString &)> BuildConnectString;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_nameRow[2] = {nullptr, nullptr};
    QWidget *m_passwordRow[3] = {nullptr, nullptr, nullptr};
};
