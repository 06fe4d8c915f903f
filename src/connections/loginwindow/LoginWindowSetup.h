#pragma once

#include "connections/connmanager/LoginWindow.h"

#include <QPointer>

class QWidget;
class TBaseOptionHandler;
class TKorvaneAppManager;
class TRivazAForm;
class TZConnManager;

// The connection manager's view of the real login window. The window belongs to its owner
// (the main window); this handle frees it only when the owner has not done so already.
class TLoginWindowHandle : public ILoginWindow
{
public:
    explicit TLoginWindowHandle(TRivazAForm *Form);
    ~TLoginWindowHandle() override;

    TRivazAForm *Form() const { return FForm; }

    void SetProtocols(const QStringList &DisplayNames) override;
    bool Execute() override;
    const TLoginItem *CurrentLoginItem() const override;
    QString ProtocolText() const override;
    QString UserName() const override;
    QString Password() const override;
    QString Database() const override;
    bool ReadOnlyChecked() const override;
    void NotifyGoodLogin() override;

private:
    QPointer<TRivazAForm> FForm;
};

// Gives the connection manager its windows: the login window (made at the first login, owned
// by Owner, which the main window passes as itself), the server-details dialog and the client
// library prompt. The main window calls this once after it is created.
void InstallLoginWindows(TZConnManager &ConnMgr, QWidget *Owner, TKorvaneAppManager &App,
                         TBaseOptionHandler *Opt);
