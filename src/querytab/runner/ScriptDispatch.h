#pragma once

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QString>

// What a statement of a script is: one of the script commands the tab carries out itself, or
// SQL for the database (a stored-procedure call among them).
enum class TScriptCommand
{
    Sql,
    StartTransaction,
    Commit,
    Rollback,
    Accept,
    Beep,
    Clear,
    Column,
    Connect,
    Define,
    StoredProc,     // EXECUTE, CALL
    StoredProcRows, // EXECR, CALLR: the call returns rows
    Export,
    Host,
    Pause,
    Print,
    Prompt,
    Set,
    IsqlSet, // Firebird: isql's SET SQL DIALECT, SET AUTODDL and SET NAMES
    Spool,
    Start,
    TTitle,
    Undefine,
    Variable,
    Whenever
};

struct TStatementDispatch
{
    TScriptCommand Command = TScriptCommand::Sql;
    // The statement returns rows although the returns-rows test says no (EXECR, CALLR,
    // EXECUTE BLOCK ... RETURNS on Firebird).
    bool HasDataset = false;
    // Bind variables are looked for only in this many leading characters of the statement
    // (-1: all of it): the body of a Firebird EXECUTE BLOCK names its own variables.
    qsizetype BindTextEnd = -1;
    // The text the command's handler receives.
    QString Argument;
    // First word, upper-cased (empty when the statement has none).
    QString FirstWord;

    // Carried out by the tab, without the database.
    bool IsLocal() const
    {
        return Command != TScriptCommand::Sql && Command != TScriptCommand::StoredProc &&
               Command != TScriptCommand::StoredProcRows;
    }
};

// Recognises a statement (after substitution) by its first words, read with the literal rules
// of the login's server. Protocol is the connection's upper-cased protocol name. A statement
// whose words cannot be read (a literal form these rules do not know) is SQL: the server
// judges it.
TStatementDispatch DispatchStatement(const QString &Text, const QString &Protocol,
                                     const TSqlLiteralRules &Rules = {});

// Where a script command's text goes on with something the command does not take (most often
// the next statement, when the command lacks its ";"): the 0-based offset in Text of the first
// such word, or -1 when the command takes all of it. A command's arguments end with its line:
// commands that show or run free text (PROMPT, PAUSE, HOST, ...) take the rest of their line.
qsizetype TextNotTaken(const TStatementDispatch &D, const QString &Text);
// The message that refuses such a command: its name, the line of the text it does not take
// (Line is the statement's first line in the script) and that text up to its line end.
QString TextNotTakenMessage(const TStatementDispatch &D, const QString &Text, qsizetype Offset,
                            int Line);

// Whether SET with this option word is one of the tab's own settings; any other SET statement
// (SET TRANSACTION, SET ROLE, ...) goes to the database.
bool IsLocalSetOption(const QString &Option);

enum class TQueueOperation
{
    Command,
    Query
};

// How SQL goes to the worker: "/*-*/" in the preamble forces a command, "/*+*/" a query;
// otherwise statements that return rows are queries.
TQueueOperation ChooseQueueOperation(const QString &Text, const QString &Preamble,
                                     const QString &Protocol, bool HasDataset);

// The message that refuses a statement in read-only mode, empty when it may run: only
// statements that return rows, and none with FOR UPDATE outside literals and comments.
QString ReadOnlyRefusal(const QString &Text, const QString &Protocol,
                        const TSqlLiteralRules &Rules = {});
