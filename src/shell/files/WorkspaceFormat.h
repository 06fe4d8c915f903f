#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One tab of a workspace file: its caption and either a link to its script file or its lines.
struct TWorkspaceTab
{
    QString Caption;
    QString FileName;  // written as a link when not empty; the lines are then not written
    QStringList Lines; // the editor's lines (empty for an empty editor)
    int LineCount = 0; // written in the header, never read
};

// What a workspace file gave: the tabs in order, and whether reading met a line where a tab
// header belongs that is not one (the tabs before it are kept).
struct TWorkspaceReadResult
{
    QList<TWorkspaceTab> Tabs;
    bool Valid = true;
};

// The workspace file text: per tab a header line
//     "REM WORKSPACETAB<position>",<caption>,<linked file>,<line count>
// followed by the tab's lines unless it is linked; lines end with CR LF. A tab line that
// begins (after any blanks) like a header is written with one more leading blank and read
// back with one less, so no script splits into an extra tab.
class TWorkspaceFormat
{
public:
    static const QString HeaderMarker; // a double quote and "REM WORKSPACETAB"

    static QString Write(const QList<TWorkspaceTab> &Tabs);
    static TWorkspaceReadResult Read(const QString &Text);

    // The header line of the tab at Position (0-based).
    static QString HeaderLine(int Position, const TWorkspaceTab &Tab);
    static bool IsHeader(const QString &Line);
    // Lines of a text: CR LF, LF and CR end a line; a break at the very end adds no line.
    static QStringList SplitLines(const QString &Text);
};
