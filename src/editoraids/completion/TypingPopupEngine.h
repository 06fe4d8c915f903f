#pragma once

#include "CompletionSource.h"
#include "PopupListType.h"

#include <QChar>
#include <QStringList>

#include <functional>

// What Setup, a list switch or a level change came to.
enum class TPopupFill
{
    Show,    // the list is filled: show it
    NoPopup, // the context rules out a list, or there is no connection
    Pending  // a list is being read by the worker; OnListArrived follows when it is in memory
};

// What the completion pop-up does with a key the editor got while it shows (key-down stage).
enum class TPopupKeyDownAction
{
    None,      // nothing: the key goes on
    Hide,      // hide the pop-up; the key goes on
    ToList,    // moves in the list; the editor never sees it
    Swallow,   // Enter: acceptance comes with the character
    LevelUp,   // Left; the editor never sees it
    LevelDown, // Right; the editor never sees it
    Accept     // Tab: accept, then the editor handles the key
};

// Character stage.
enum class TPopupKeyPressAction
{
    Accept,       // accept; the character is dropped (line breaks)
    AcceptPassOn, // accept, then the character is typed after the text
    Filter        // the filter changed; the character goes on to the editor
};

// The completion pop-up without its window: context decisions, lists, filter, level changes
// and the text an acceptance inserts. Columns are 1-based, as in the editor's line.
class TTypingPopupEngine
{
public:
    explicit TTypingPopupEngine(ICompletionSource &Source) : Source(&Source) {}
    void SetSource(ICompletionSource &NewSource) { Source = &NewSource; }

    // Set by the caller before Setup.
    int EditorLineNumber = 0;
    QString EditorLineText;
    int EditorCharIndex = 0;
    int EditorStartIndex = 0;
    int EditorStopIndex = 0;
    QChar ContextTriggerChar;

    QString ContextWord;
    QString CurrentCatalog;
    QString CurrentSchema;
    QString CurrentObject;
    QString CurrentString;
    TPopupListType CurrentListType = pltSchemas;

    // Called when a list asked for by Pending is in memory (the caller sets the request up
    // again then, when it is still current).
    std::function<void()> OnListArrived;

    // SelectedText is the editor's selection (the word being typed).
    TPopupFill Setup(const QString &SelectedText, bool Forced);
    TPopupFill SwitchList(TPopupListType ListType);
    TPopupFill LevelUp();
    TPopupFill LevelDown(const QString &SelectedEntry);

    const QStringList &SourceItems() const { return SourceItemsList; }
    const QStringList &MatchingItems() const { return MatchingList; }
    // The row FillList selects: the first one starting with the editor's selection (or the
    // current schema or table), else 0; -1 for an empty list.
    int InitialRow() const { return FInitialRow; }
    // First row whose entry starts with Text, ignoring case; -1 when none.
    int FindMatchingItem(const QString &Text) const;

    TPopupKeyDownAction KeyDownAction(int Key, int CaretColumn) const;
    TPopupKeyPressAction KeyPressAction(QChar Key) const;
    // Backspace shortens the filter, any other character extends it; the matching list is
    // rebuilt (prefix matches, else substring matches, both ignoring case).
    void ApplyFilterKey(QChar Key);
    void SetFilter(const QString &Filter);
    void ResetFilter() { SetFilter(QString()); }

    // The text an acceptance of the entries (in list order) inserts; also remembers the
    // schema and table for the next use. Empty when nothing is selected.
    QString AcceptText(const QStringList &Entries);

    QString LastSchemaName() const { return LastSchema; }
    QString LastTableName() const { return LastTable; }
    QString TempAlias() const { return NewTempAliasString; }

private:
    TPopupFill FillList();
    void SetItems(const QStringList &Raw, bool Quote, bool Sort);
    QString RawNameOf(const QString &Entry) const;
    TPopupFill Missing(TPopupListType List, const QString &Schema, const QString &Table);
    void ResetForLogin();

    ICompletionSource *Source;
    bool IsForcedPopup = false;
    QString EditorSelection;
    QStringList SourceItemsList;
    QStringList SourceRawNames; // the names behind SourceItemsList (before quoting and case)
    QStringList MatchingList;
    QString NewTempAliasString;
    int LastLoginCounter = 0;
    QString LastSchema;
    QString LastTable;
    TCaseChange CaseChange = ccUnchanged;
    int FInitialRow = -1;
    // What SourceItemsList was last made from.
    QStringList FLastRaw;
    bool FLastQuote = false;
    bool FLastSort = false;
    TCaseChange FLastCase = ccUnchanged;
};
