#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the help manager asks of a help viewer: keywords and the contents, topics and context
// numbers, a topic with an anchor, and the old help-command form.
class IHelpViewer
{
public:
    virtual ~IHelpViewer() = default;

    virtual QString GetViewerName() = 0;
    // The number of matches the viewer has for the keyword.
    virtual int UnderstandsKeyword(const QString &HelpString) = 0;
    virtual QStringList GetHelpStrings(const QString &HelpString) = 0;
    virtual bool CanShowTableOfContents() = 0;
    virtual void ShowTableOfContents() = 0;
    virtual void ShowHelp(const QString &HelpString) = 0;
    virtual void NotifyID(int ViewerID) = 0;
    virtual void SoftShutDown() = 0;
    virtual void ShutDown() = 0;

    virtual bool UnderstandsTopic(const QString &Topic) = 0;
    virtual void DisplayTopic(const QString &Topic) = 0;
    virtual bool UnderstandsContext(int ContextID, const QString &HelpFileName) = 0;
    virtual void DisplayHelpByContext(int ContextID, const QString &HelpFileName) = 0;

    virtual void DisplayTopic(const QString &Topic, const QString &Anchor) = 0;

    virtual bool CallWinHelp(QWidget *Handle, const QString &HelpFile, int Command,
                             qintptr Data) = 0;
};
