/*
 * Passes help requests to the viewer registered last and reports their failures. Each request goes
 * through Run, which picks the viewer, makes the call and shows an error box if an Exception
 * arrives. The viewers are plain pointers the manager doesn't own, so one must be unregistered
 * before it is destroyed.
 */
#include "foundation/help/HelpManager.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/help/EBookHelpViewer.h"

#include <QCoreApplication>
#include <QDir>

THelpManager &THelpManager::Instance()
{
    static THelpManager manager;
    return manager;
}

QString DefaultHelpProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavrimoor_Help"));
}

QString THelpManager::GetHelpFile() const
{
    // Worked out on each call, so setting an empty name brings the default back.
    return m_helpFile.isEmpty() ? DefaultHelpProgram() : m_helpFile;
}

void THelpManager::SetHelpFile(const QString &helpFile)
{
    m_helpFile = helpFile;
}

int THelpManager::RegisterViewer(IHelpViewer *viewer)
{
    // Numbers only grow and aren't reused, which is what lets Viewer() find the newest by key.
    const int id = m_nextID++;
    m_viewers.insert(id, viewer);
    viewer->NotifyID(id);
    return id;
}

void THelpManager::UnregisterViewer(int viewerID)
{
    m_viewers.remove(viewerID);
}

IHelpViewer *THelpManager::Viewer()
{
    // The first such call also registers the shared viewer. After ShutDown it isn't registered
    // again, but is still returned from here.
    if (m_viewers.isEmpty())
        return &EBookHelpViewer();
    // QMap sorts by key: with 1, 2 and 3 registered, 3 is used, and once it is removed, 2.
    return m_viewers.last();
}

template <typename F> bool THelpManager::Run(F &&request, QWidget *parent)
{
    try {
        request(*Viewer());
        return true;
    } catch (const Exception &e) {
        ShowMessageDialog(e.Message(), mtError, {mbOK}, mbOK, parent);
    }
    return false;
}

bool THelpManager::HelpContext(int context, QWidget *parent)
{
    return Run(
        [&](IHelpViewer &v) {
            // A viewer that declines raises nothing, so Run still returns true.
            if (v.UnderstandsContext(context, GetHelpFile()))
                v.DisplayHelpByContext(context, GetHelpFile());
        },
        parent);
}

bool THelpManager::HelpKeyword(const QString &keyword, QWidget *parent)
{
    return Run(
        [&](IHelpViewer &v) {
            if (v.UnderstandsKeyword(keyword) > 0)
                v.ShowHelp(keyword);
        },
        parent);
}

bool THelpManager::HelpTopic(const QString &topic, QWidget *parent)
{
    return Run(
        [&](IHelpViewer &v) {
            if (v.UnderstandsTopic(topic))
                v.DisplayTopic(topic);
        },
        parent);
}

bool THelpManager::ShowTableOfContents(QWidget *parent)
{
    return Run(
        [&](IHelpViewer &v) {
            if (v.CanShowTableOfContents())
                v.ShowTableOfContents();
        },
        parent);
}

void THelpManager::ShutDown()
{
    // Copied and cleared first, so a viewer that unregisters during its ShutDown can't disturb the
    // loop.
    const QList<IHelpViewer *> viewers = m_viewers.values();
    m_viewers.clear();
    for (IHelpViewer *v : viewers)
        v->ShutDown();
}
