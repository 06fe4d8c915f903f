#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLoginItem;
class TLoginListManager;

// The login window as the connection manager drives it; the window is built on top of this.
class ILoginWindow
{
public:
    virtual ~ILoginWindow() = default;
    // Replaces the protocol choices.
    virtual void SetProtocols(const QStringList &DisplayNames) = 0;
    // Shows the window modally; true on OK.
    virtual bool Execute() = 0;
    // The saved login picked in the window, or none.
    virtual const TLoginItem *CurrentLoginItem() const = 0;
    virtual QString ProtocolText() const = 0;
    virtual QString UserName() const = 0;
    virtual QString Password() const = 0;
    virtual QString Database() const = 0;
    virtual bool ReadOnlyChecked() const = 0;
    // Called after a successful login made from the window.
    virtual void NotifyGoodLogin() = 0;
};

using TLoginWindowFactory = std::function<std::unique_ptr<ILoginWindow>(TLoginListManager &)>;
