#pragma once

#include <QMap>
#include <QString>

class IHelpViewer;
class QWidget;

// The process's help manager: it holds the application's help file (the help program) and the
// registered viewer, and turns the program's help requests (F1 with a help context, a help
// button, a keyword, the contents command) into calls on that viewer. A request that fails is
// reported in an error box and leaves the program running.
class THelpManager
{
public:
    static THelpManager &Instance();

    // The application's help file: the help program; when none was set, "Tavrimoor_Help"
    // beside the executable.
    QString GetHelpFile() const;
    void SetHelpFile(const QString &helpFile);

    // Registers a viewer, tells it its number and returns that number.
    int RegisterViewer(IHelpViewer *viewer);
    void UnregisterViewer(int viewerID);
    // The viewer requests go to: the one registered last (the process-wide viewer when none
    // is registered).
    IHelpViewer *Viewer();

    // Help requests; each returns false after showing the error when help could not be shown.
    bool HelpContext(int context, QWidget *parent = nullptr);
    bool HelpKeyword(const QString &keyword, QWidget *parent = nullptr);
    bool HelpTopic(const QString &topic, QWidget *parent = nullptr);
    bool ShowTableOfContents(QWidget *parent = nullptr);

    // Tells every viewer that help is shutting down and forgets them.
    void ShutDown();

private:
    THelpManager() = default;
    template <typename F> bool Run(F &&request, QWidget *parent);

    QString m_helpFile;
    QMap<int, IHelpViewer *> m_viewers;
    int m_nextID = 1;
};

// "Tavrimoor_Help" in the program's folder.
QString DefaultHelpProgram();
