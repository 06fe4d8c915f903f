/*
 * Connects the connection manager to the Qt login dialog through callbacks and a thin forwarding
 * handle. InstallLoginWindows stores three callbacks in the manager; the factory builds a form,
 * sets its hooks back to the manager and returns it wrapped in a TLoginWindowHandle. The handle
 * then passes calls on to the form for as long as the form exists. Form and owner are both watched
 * through QPointer, which turns null when the object is destroyed.
 */
#include "LoginWindowSetup.h"

#include "DBClientForm.h"
#include "DBEditForm.h"
#include "LoginWindow.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TLoginWindowHandle::TLoginWindowHandle(TRivazAForm *Form) : FForm(Form) {}

TLoginWindowHandle::~TLoginWindowHandle()
{
    // If the owner has already destroyed the form, the QPointer is null and the delete does
    // nothing, so the form is not freed twice.
    delete FForm.data();
}

void TLoginWindowHandle::SetProtocols(const QStringList &DisplayNames)
{
    if (FForm)
        FForm->SetProtocols(DisplayNames);
}

bool TLoginWindowHandle::Execute()
{
    // A destroyed form gives false here, just as the getters below fall back to null, an empty
    // string or false.
    return FForm && FForm->Execute();
}

const TLoginItem *TLoginWindowHandle::CurrentLoginItem() const
{
    return FForm ? FForm->CurrentLoginItem() : nullptr;
}

QString TLoginWindowHandle::ProtocolText() const
{
    return FForm ? FForm->ProtocolComboBox->currentText() : QString();
}

QString TLoginWindowHandle::UserName() const
{
    return FForm ? FForm->UserName->text() : QString();
}

QString TLoginWindowHandle::Password() const
{
    return FForm ? FForm->Password->text() : QString();
}

QString TLoginWindowHandle::Database() const
{
    return FForm ? FForm->Database->text() : QString();
}

bool TLoginWindowHandle::ReadOnlyChecked() const
{
    return FForm && FForm->ReadOnlyCheckbox->isChecked();
}

void TLoginWindowHandle::NotifyGoodLogin()
{
    if (FForm)
        FForm->NotifyGoodLogin();
}

void InstallLoginWindows(TZConnManager &ConnMgr, QWidget *Owner, TKorvaneAppManager &App,
                         TBaseOptionHandler *Opt)
{
    TZConnManager *cm = &ConnMgr;
    QPointer<QWidget> owner(Owner);
    // The callback runs after this function has returned: cm, App and Opt are held without
    // ownership and must outlive it, while the owner is looked up again at each call.
    ConnMgr.LoginWindowFactory = [cm, owner, &App, Opt](TLoginListManager &List) {
        auto *form = new TRivazAForm(owner.data(), App, Opt, List);
        form->setWindowTitle(form->windowTitle() + QStringLiteral(" - ") + App.AppDisplayName());
        form->ProtocolMap = &cm->ProtocolMap();
        form->SaveProtocolProperties = [cm] { cm->SaveProtocolProperties(); };
        // A temporary connection with the same properties; the one connection is untouched.
        form->TestLogin = [cm](TLoginItem &Item) { return cm->AttemptLogin(nullptr, &Item); };
        form->BuildConnectString = [cm](QWidget *w, const QString &p, const QString &d) {
            return cm->BuildConnectString(w, p, d);
        };
        return std::unique_ptr<ILoginWindow>(new TLoginWindowHandle(form));
    };
    ConnMgr.ServerDetailsPrompt = [owner](QString &Host, QString &Port, QString &Database) {
        // Looked up when the prompt opens, not at installation, so an open modal dialog becomes
        // the parent; the owner is used only when there is none.
        QWidget *parent = QApplication::activeModalWidget();
        return EditServerDetails(parent ? parent : owner.data(), Host, Port, Database);
    };
    ConnMgr.ClientLibraryPrompt = [owner](const QString &Message, const QString &Protocol,
                                          const QString &Samples, QString &File) {
        QWidget *parent = QApplication::activeModalWidget();
        return PromptClientLibrary(parent ? parent : owner.data(), Message, Protocol, Samples,
                                   File);
    };
}
