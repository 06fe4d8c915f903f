#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One tab of a workspace file: its caption and either a link to its script file or its text.
struct TWorkspaceTab
{
    QString Caption;
    QString FileName;  // written as a link when not empty; the text is then not written
    QString Text;      // the editor's text as it holds it: each line's own break, stray bytes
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
// ending in CR LF, followed unless it is linked by the tab's text as it is (each line keeps its
// own break) and one CR LF after a text that is not empty. Reading takes the text up to the
// next header line without that last CR LF, so a text comes back byte for byte; readers that
// split the tab into lines at any break read the same file. A tab line that begins (after any
// blanks) like a header is written with one more leading blank and read back with one less,
// so no script splits into an extra tab. A CR or LF in a caption or linked name is written as an
// escape pair, so the header stays one line.
class TWorkspaceFormat
{
public:
    static const QString HeaderMarker; // a double quote and "REM WORKSPACETAB"

    static QString Write(const QList<TWorkspaceTab> &Tabs);
    static TWorkspaceReadResult Read(const QString &Text);

    // The header line of the tab at Position (0-based).
    static QString HeaderLine(int Position, const TWorkspaceTab &Tab);
    static bool IsHeader(const QString &Line);
};
