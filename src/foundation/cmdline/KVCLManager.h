#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// Splits a command line into file arguments and switches.
//
// On this platform the arguments arrive split by the shell. An argument of one character is
// ignored; one that starts with "-" is a switch; any other (an absolute path starting with
// "/" included) is a file argument, with enclosing double quotes removed when the whole
// argument is one quoted literal. A switch's value follows its first colon, or a double quote
// that opens it directly after the name ("-u\"my login\""); enclosing quotes are removed from
// the value. Switch names are kept upper case without their "-"; a later switch of the same
// name replaces the value of an earlier one.
//
// Callers name a switch with or without its prefix ("-ro", "/ro", "ro"): every leading "-" and
// "/" is removed before the upper-cased lookup. A name stored with a leading "-" ("--x") can
// therefore never be found.
//
// An instance is complete after construction and never changes.
class TKVCLManager
{
public:
    // The process's own arguments (QCoreApplication::arguments() without the program).
    TKVCLManager();
    // Arguments already split, without the program (a second copy's list).
    explicit TKVCLManager(const QStringList &arguments);
    // A whole command line as one text, split like the platform the program came from did:
    // blanks separate tokens, double quotes group them, the first token (the program) is
    // dropped; an odd number of double quotes in it sets CLError. An empty text parses the
    // process's own arguments.
    explicit TKVCLManager(const QString &commandLine);

    bool CLParamExists(const QString &CLParamName) const;
    QString CLParamValue(const QString &CLParamName) const; // empty when absent or valueless
    QStringList GetParamNames() const;
    QStringList GetParamValues() const;

    // Splits a command line text into tokens; the quote characters stay in the tokens.
    static QStringList SplitCommandLine(const QString &commandLine);
    // The process's arguments without the program; empty without an application object.
    static QStringList ProcessArguments();
    // The arguments as start-up read them off argv, each keeping its bytes (a file name that
    // is not UTF-8 included), for ProcessArguments to return in place of Qt's reading.
    static void SetProcessArguments(const QStringList &arguments);

    QString FCommandLineString;        // the arguments as one text, for messages
    QHash<QString, QString> ParamDict; // upper-case name without prefix -> value
    QStringList CLFileList;            // file arguments in order, without enclosing quotes
    QString MyExeName;                 // the running program's file name
    QString MyExePath;                 // its folder, ending with "/"
    // A command line given as one text holds an odd number of double quotes. Arguments that
    // arrive split never set it: the shell has taken their quotes off, and a quote left in
    // one is part of the argument.
    bool CLError = false;

private:
    void ParseCommandLine(const QStringList &arguments);
    static QString lookupName(const QString &name);
};

// The process-wide parser of the program's own command line; created on first use.
TKVCLManager *CLManager();
// Replaces the process-wide parser (start-up, and tests that need particular switches).
void SetCLManager(std::unique_ptr<TKVCLManager> manager);
