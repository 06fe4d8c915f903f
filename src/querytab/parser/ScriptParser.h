#pragma once

#include "ScriptStatement.h"
#include "Stopwatch.h"

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Cuts a script into statements at the running delimiter (";" at the start of every parse),
// which lines beginning "DELIMITER " or "SET TERM " change; with ";" the bodies and
// parentheses the server's own client keeps whole stay in one statement. Comments alone
// before a delimiter make no statement (two delimiters with only blanks between make an empty
// one, which ends a run). Comments, string literals and quoted identifiers are stepped over
// by the SQL lexical routines, whose ESqlLexError for an unterminated item leaves the parse
// (statements found so far stay, Parsed() stays false).
// Literals, quoted names and comments follow the logged-in server's rules unless rules were
// set on the parser; delimiter-change lines are client commands and always read with the plain
// rules.
class TScriptParser
{
public:
    TScriptParser();
    TScriptParser(const TScriptParser &) = delete;
    TScriptParser &operator=(const TScriptParser &) = delete;

    // The rules the next parse reads literals by: the ones set, else the session's.
    TSqlLiteralRules LiteralRules() const;
    void SetLiteralRules(const TSqlLiteralRules &Rules) { FLiteralRules = Rules; }

    // Reads Length UTF-16 units of the parsed text from From (0-based) into Into, whose memory
    // it may use again: the parse reads each window into the last one's.
    using TTextRange = std::function<void(int From, int Length, QString &Into)>;

    // The text parsed last; empty when it was parsed with a source.
    const QString &ScriptText() const { return FScriptText; }
    // Stores the text and parses it at once. DataEnds (ascending offsets): where the files
    // spliced into the text end; the data lines of a COPY ... FROM STDIN end at the first of
    // them after the statement when no "\." line comes before.
    void SetScriptText(const QString &Text, std::vector<int> DataEnds = {});
    // Parses the text of Length units that Source reads, holding no copy of it: a run hands
    // the editor, which holds the script already, so that a long script is held once. The
    // parse reads it in windows of Window units or more.
    void SetScriptSource(int Length, TTextRange Source, std::vector<int> DataEnds = {},
                         int Window = 4 << 20);

    // Drops every statement; the text and Parsed() stay as they are.
    void Clear();
    int StatementCount() const { return int(StatementList.size()); }
    bool Parsed() const { return FParsed; }

    // Null when Index is out of range.
    TScriptStatement *GetStatement(int Index);
    const TScriptStatement *GetStatement(int Index) const;
    // The statement text without its delimiter; empty for a missing statement.
    QString GetStatementText(int Index) const;
    // The data lines of a COPY ... FROM STDIN statement (without its "\." line); none for
    // any other statement.
    std::optional<QString> GetStatementData(int Index) const;
    // Where that data starts in the script text (0-based); -1 when the statement has none.
    int GetStatementDataIndex(int Index) const;
    // The blank lines and comments before the statement; empty for a missing statement.
    QString GetStatementPreamble(int Index) const;
    // FirstCharPos of the statement; 0 for a missing statement.
    int GetStatementStartIndex(int Index) const;
    // The 1-based line of the script text the statement begins on; 0 for a missing statement.
    int GetStatementLine(int Index) const;
    // Index of the first statement whose LastCharPos is at least CharIndex (callers pass the
    // 0-based caret offset, so a caret right behind a delimiter belongs to that statement);
    // -1 when there is none.
    int GetStatementIndex(int CharIndex) const;

    // Measures the last parse; stopped when a parse reaches the end of the text.
    TStopwatch ParseStopwatch;

private:
    void Parse();
    QString Range(int From, int Length) const;

    QString FCurrentDelimiter;
    QString FScriptText;
    bool FParsed = false;
    std::deque<TScriptStatement> StatementList;
    std::optional<TSqlLiteralRules> FLiteralRules;
    std::vector<int> FDataEnds;
    TTextRange FSource;
    qsizetype FSourceLength = 0;
    qsizetype FWindow = 0;
    // The line each statement begins on, counted while parsing (same order as the list).
    std::deque<int> FLines;
};
