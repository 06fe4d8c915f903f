#pragma once

#include "ScriptRunTypes.h"

#include "querytab/variables/ColSettingsObj.h"

#include "foundation/sqllex/SqlLiteralRules.h"
#include "platform/db/DbTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The reading of the script commands' texts, free of any tab object: what each command asks
// for. TScriptCommands carries the results out.

// ---- SET option value
enum class TSetOption
{
    Unknown, // goes to the database
    Define,  // DEFINE, SCAN
    BindPrompting,
    ArraySize,
    Echo,
    Binding,
    Heading,
    Feedback,
    Embedded,
    RecordLimit,
    Errors,
    ServerOutput,
    NoSeparators,
    Transposed,
    Encoding
};

struct TSetCommand
{
    TSetOption Option = TSetOption::Unknown;
    QString Value; // the third word, enclosing quotes removed
    qsizetype End = 0; // where the reading stopped
};

// The option a SET word names, at its shortest spelling; Unknown goes to the database.
TSetOption SetOptionOf(const QString &Option);
// SET option value; words after the value on its line are passed over.
TSetCommand ParseSetCommand(const QString &Statement);
// ON or OFF in any case; none for anything else.
std::optional<bool> ParseOnOff(const QString &Value);
// A whole decimal integer, else -1 (ARRAYSIZE, RECORDLIMIT).
int ParseSetInteger(const QString &Value);

// ---- Firebird isql's own SET SQL DIALECT n, SET AUTODDL ON|OFF and SET NAMES charset
// (extracts and scripts begin with them)
enum class TIsqlSetOption
{
    None, // not one of them
    SqlDialect,
    AutoDdl,
    Names
};

struct TIsqlSetCommand
{
    TIsqlSetOption Option = TIsqlSetOption::None;
    QString Value; // the dialect number, ON/OFF or the character set as written; empty when missing
    bool Extra = false; // words follow the value
};

// Words: the statement's words without comments and final semicolon (empty ones at the end, as
// a fixed-size word array has them, are no words).
TIsqlSetCommand ParseIsqlSetCommand(const QStringList &Words);

// ---- ACCEPT name [PROMPT text] [DEFAULT text] [NOPROMPT] [HIDE]
struct TAcceptCommand
{
    QString Name;
    QString Prompt;  // quotes as written
    QString Default; // quotes as written
    bool HasDefault = false;
    bool Hide = false;
};

// Raises EScriptError "Incomplete Accept command:" for fewer than two words.
TAcceptCommand ParseAcceptCommand(const QString &Text);

// ---- COLUMN name keyword ...
struct TColumnAction
{
    enum TKind
    {
        Set,      // Setting := Value
        Clear,    // the column's settings
        NewValue, // Value names the defined variable
    };
    TKind Kind = Set;
    TColSettingType Setting = csHeading;
    QString Value;

    bool operator==(const TColumnAction &) const = default;
};

struct TColumnCommand
{
    QString Name; // empty: nothing to do
    std::vector<TColumnAction> Actions;
};

TColumnCommand ParseColumnCommand(const QString &Statement);

// ---- CLEAR option ...
struct TClearCommand
{
    bool Columns = false;
    bool Screen = false;
    bool Log = false;
};

TClearCommand ParseClearCommand(const QString &Statement);

// ---- EXECUTE, CALL, EXECR, CALLR
struct TSProcCall
{
    QString ProcName;
    QString ResultVarName;
    QStringList Arguments; // trimmed, enclosing quotes removed
};

// Raises "Stored procedure name not found in EXEC/CALL statement." without a name.
TSProcCall ParseStoredProcCall(const QString &Statement, const TSqlLiteralRules &Rules = {});

// ---- HOST text or $text
struct THostCommand
{
    bool ChangeFolder = false; // HOST CD folder
    QString Argument;          // the command, or the folder for CD; enclosing quotes removed
};

THostCommand ParseHostCommand(const QString &Text);

// ---- START file [arguments] or @file [arguments]
struct TStartCommand
{
    bool Valid = false; // false: "Error getting script filename."
    QString FileName;   // as written, ".sql" added when it has no extension
    QString Arguments;
};

TStartCommand ParseStartCommand(const QString &Statement);
// The file a START name means: "/" and "~" start absolute names; any other name gets
// DefaultDir (else CurrentDir) in front.
QString StartFilePath(const QString &FileName, const QString &DefaultDir, const QString &CurrentDir,
                      const QString &HomeDir);
// Path when it exists; else the one entry of its folder whose name matches it ignoring case
// (the first in name order when several do); else empty.
QString FindStartFile(const QString &Path);

// ---- VARIABLE and PRINT
struct TVariableCommand
{
    enum TForm
    {
        Assign,   // name [type] = value
        Declare,  // name type
        ClearAll, // CLEARALL
        PrintOne, // name
        PrintAll, // nothing
        Ignored,  // any other shape
    };
    TForm Form = Ignored;
    TParamType Kind = ptInput;
    QString Name;
    QString Type;  // Assign: empty when not given
    QString Value; // Assign: enclosing quotes removed
    bool HasValue = false;
    qsizetype End = 0; // where the reading stopped
};

// The text after the command word: [IN | OUT | INOUT | RES] name [type [(size)]] [= value] on
// the command's line (a quoted value may go on over lines). Raises "Badly formed var
// statement." for an assignment without a name or a value.
TVariableCommand ParseVariableCommand(const QString &Text);

// ---- WHENEVER condition action
// What WHENEVER SQLERROR asks for a failing statement.
struct TWheneverSqlError
{
    bool Ignore = false; // CONTINUE
    // EXIT [n | SUCCESS | FAILURE | WARNING]: the error ends the run unless the user says
    // otherwise, and a command-line run ends with ExitStatus (FAILURE, 1, when no code or no
    // code from 0 to 255 is given).
    bool Exit = false;
    int ExitStatus = 1;
    // COMMIT or ROLLBACK: what is done to an open transaction at the error (EXIT and CONTINUE).
    TExitTransaction ExitTransaction = TExitTransaction::Unsaid;
};
struct TWheneverCommand
{
    bool SqlError = false; // the condition is SQLERROR; other conditions change nothing
    TWheneverSqlError Action;
    qsizetype End = 0; // where the reading stopped
};
// WHENEVER condition CONTINUE [COMMIT | ROLLBACK | NONE] or EXIT [status] [COMMIT |
// ROLLBACK], the optional words on the action's line. Raises EScriptError "WHENEVER statement
// should have at least three parts:" without a third word, and one naming the word for a
// SQLERROR action's word that is none of these.
TWheneverCommand ParseWheneverCommand(const QString &Text);

// ---- PAUSE and PROMPT: the text shown.
QString PauseText(const QString &Statement);
QString PromptText(const QString &Statement);

// The time line of PRINT on the text page: "mm/dd/yyyy hh:nn:ss am/pm".
QString PrintTimeLine(const class QDateTime &When);
