#include "ProcessObjects.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/help/EBookHelpViewer.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/RegistryLock.h"
#include "platform/mutex/NamedMutex.h"

TProcessObjects::TProcessObjects()
{
    EBookHelpViewer();
    OpenFileDialogManager();
    SaveFileDialogManager();
    MRURegWriteLock();
    CLManager();
    ConnManager();
    CreateAppManager();
    FRunningMutex = std::make_unique<TNamedMutex>(QStringLiteral("KV_TAVRIMOOR"));
    // Defaults first, then what is stored, then the administrative restrictions.
    GetOptionHandler()->SetupOptions();
    CreateSharedEditorObjects();
}

TProcessObjects::~TProcessObjects()
{
    FreeSharedEditorObjects();
    FRunningMutex.reset();
    FreeAppManager();
    // Waits for the query worker, then disconnects and frees the connection.
    FreeConnManager();
}
