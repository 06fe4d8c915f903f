#include "ScriptDispatch.h"

#include "ScriptCommandParse.h"

#include "querytab/parser/CommandLiteralRules.h"
#include "querytab/spool/SpoolCommand.h"
#include "querytab/variables/DefineCommand.h"

#include "foundation/sqllex/CommandWords.h"
#include "foundation/sqllex/CopyStatement.h"
#include "foundation/sqllex/SqlCharClass.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlScanner.h"
#include "foundation/sqllex/SqlStatementTests.h"
#include "foundation/sqllex/SqlWords.h"
#include "foundation/strings/LiteralRoutines.h"
#include "foundation/strings/StringCase.h"
#include "foundation/strings/StringSearch.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

bool Abbreviates(const QString &Word, const char *Keyword, int MinLength)
{
    return IsKeywordAbbreviation(Word, QLatin1String(Keyword), MinLength);
}

// COMMIT, ROLLBACK and START TRANSACTION end or begin the transaction on the connection only
// in their plain forms; "ROLLBACK TO SAVEPOINT s", "COMMIT PREPARED 'x'" and "START
// TRANSACTION ISOLATION LEVEL ..." mean something else and belong to the server.
bool IsPlainTransactionEnd(const QStringList &Words)
{
    if (Words.size() == 1)
        return true;
    if (Words.size() != 2)
        return false;
    const QString w2 = UpperCaseAscii(Words.at(1));
    return w2 == QLatin1String("WORK") || w2 == QLatin1String("TRANSACTION");
}

// The text after the first word from its known position, trimmed, leading colons removed.
QString TextAfterWord(const QString &Text, const QString &Word)
{
    return TrimChars(TrimBlanks(Text.mid(Word.size() + 1)), TSysCharSet{u':'}, 0);
}

// Where a keyword of a statement stands as a whole word outside comments, literals and quoted
// names, searching from From up to End; -1 when it does not.
qsizetype FindKeyword(const QString &Text, qsizetype From, qsizetype End, QStringView Keyword,
                      const TSqlLiteralRules &Rules)
{
    const QChar *begin = Text.constData();
    const QChar *at =
        ScanSQLText(begin + From, begin + End, Keyword.data(), int(Keyword.size()),
                    sqComments | sqStringLiterals | sqQuotedIdentifiers | sqWholeWordBefore |
                        sqWholeWordAfter,
                    Rules);
    return at ? at - begin : -1;
}

// Firebird's EXECUTE BLOCK [(inputs)] [RETURNS (outputs)] AS body: it returns rows only with
// RETURNS, and its inputs may be bind variables while the body's ":name" are its own
// variables.
void ReadExecuteBlock(const QString &Text, const TSqlLiteralRules &Rules, TStatementDispatch &D)
{
    const qsizetype body = FindKeyword(Text, 0, Text.size(), u"AS", Rules);
    const qsizetype headerEnd = body < 0 ? Text.size() : body;
    D.HasDataset = FindKeyword(Text, 0, headerEnd, u"RETURNS", Rules) >= 0;
    D.BindTextEnd = body;
}

// A MySQL, MariaDB or PostgreSQL CALL whose arguments name no bind variable (and which
// assigns no result) runs in the session as written: its session variables (@r) are the
// user's, and the row the server answers with (PostgreSQL's INOUT and OUT parameters) is
// shown as a query's rows are.
bool IsSessionCall(const QString &Text, const QString &Protocol, const TSqlLiteralRules &Rules)
{
    if (Protocol != QLatin1String("MYSQL") && Protocol != QLatin1String("POSTGRESQL"))
        return false;
    try {
        const TSProcCall call = ParseStoredProcCall(Text, Rules);
        if (!call.ResultVarName.isEmpty())
            return false;
        return std::none_of(call.Arguments.begin(), call.Arguments.end(),
                            [](const QString &Arg) { return Arg.startsWith(u':'); });
    } catch (const std::exception &) {
        return false; // the procedure path reports it
    }
}

// A plain name as a prepared statement has one: a word of name characters, or a quoted name.
bool IsPlainName(const QString &Name)
{
    if (Name.size() >= 2 && Name.front() == u'"' && Name.back() == u'"')
        return true;
    if (Name.isEmpty() || Name.front().isDigit())
        return false;
    return std::all_of(Name.begin(), Name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$';
    });
}

// The server's own EXECUTE of a prepared statement, which the statement's words tell from the
// script command's procedure call: on PostgreSQL "EXECUTE name [(values)]" (no dotted name, no
// result variable, no bind variable among the values); on MySQL and MariaDB "EXECUTE name
// [USING ...]" and "EXECUTE IMMEDIATE ...". The abbreviation EXEC stays the script command.
bool IsServerExecute(const QString &Text, const QStringList &Words, const QString &Protocol,
                     const TSqlLiteralRules &Rules)
{
    if (Words.size() < 2 || UpperCaseAscii(Words.at(0)) != QLatin1String("EXECUTE"))
        return false;
    const QString w2 = UpperCaseAscii(Words.at(1));
    if (Protocol == QLatin1String("MYSQL")) {
        if (w2 == QLatin1String("IMMEDIATE"))
            return true;
        return IsPlainName(Words.at(1)) && !Words.at(1).contains(u'(') &&
               (Words.size() == 2 || UpperCaseAscii(Words.at(2)) == QLatin1String("USING"));
    }
    if (Protocol != QLatin1String("POSTGRESQL"))
        return false;
    try {
        const TSProcCall call = ParseStoredProcCall(Text, Rules);
        return call.ResultVarName.isEmpty() && IsPlainName(call.ProcName) &&
               std::none_of(call.Arguments.begin(), call.Arguments.end(),
                            [](const QString &Arg) { return Arg.startsWith(u':'); });
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool IsLocalSetOption(const QString &Option)
{
    return SetOptionOf(Option) != TSetOption::Unknown;
}

TStatementDispatch DispatchStatement(const QString &Text, const QString &Protocol,
                                     const TSqlLiteralRules &SessionRules)
{
    const TSqlLiteralRules Rules = CommandLiteralRules(Text, SessionRules);
    TStatementDispatch d;
    d.Argument = Text;
    // Words of the statement without comments and without its final semicolon; the first
    // three decide (isql's SET reads them all below).
    QStringList words;
    try {
        words = GetStatementLeadingWords(Text, 3, Rules);
    } catch (const ESqlLexError &) {
        d.FirstWord = UpperCaseAscii(GetFirstWord(Text.trimmed()));
        return d;
    }
    if (words.isEmpty())
        return d;
    const QString w1 = UpperCaseAscii(words.at(0));
    const QString w2 = words.size() > 1 ? UpperCaseAscii(words.at(1)) : QString();
    d.FirstWord = w1;
    using C = TScriptCommand;
    auto set = [&d](C Command) {
        d.Command = Command;
        return d;
    };
    auto stripped = [&d, &Text, &Rules](C Command) {
        d.Argument = StripSQLComments(Text, true, false, false, Rules);
        d.Command = Command;
        return d;
    };

    // Firebird's DDL takes no parameters, and the ":name" in the body of a procedure, function
    // or trigger (as an extract alters them) are the body's own variables.
    if (Protocol == QLatin1String("FIREBIRD") &&
        (w1 == QLatin1String("CREATE") || w1 == QLatin1String("ALTER") ||
         w1 == QLatin1String("RECREATE")))
        d.BindTextEnd = 0;
    if (w1 == QLatin1String("START") && Abbreviates(w2, "TRANSACTION", 5))
        return set(words.size() == 2 ? C::StartTransaction : C::Sql);
    if (Abbreviates(w1, "COMMIT", 6))
        return set(IsPlainTransactionEnd(words) ? C::Commit : C::Sql);
    if (Abbreviates(w1, "ROLLBACK", 8))
        return set(IsPlainTransactionEnd(words) ? C::Rollback : C::Sql);
    if (Abbreviates(w1, "ACCEPT", 3))
        return stripped(C::Accept);
    if (Abbreviates(w1, "BEEP", 4))
        return set(C::Beep);
    if (Abbreviates(w1, "CLEAR", 2))
        return set(C::Clear);
    if (Abbreviates(w1, "COLUMN", 3))
        return set(C::Column);
    if (Abbreviates(w1, "CONNECT", 4))
        return set(C::Connect);
    if (Abbreviates(w1, "DEFINE", 3))
        return set(C::Define);
    if (Abbreviates(w1, "EXECUTE", 4) || Abbreviates(w1, "CALL", 4)) {
        if (Protocol == QLatin1String("FIREBIRD") && w1 == QLatin1String("EXECUTE") &&
            w2 == QLatin1String("BLOCK")) {
            ReadExecuteBlock(Text, Rules, d);
            return set(C::Sql);
        }
        if (w1 == QLatin1String("CALL") && IsSessionCall(Text, Protocol, Rules))
            return set(C::Sql);
        if (IsServerExecute(Text, words, Protocol, Rules))
            return set(C::Sql);
        // Firebird's own EXECUTE PROCEDURE statement (isql scripts and extracts use it).
        if (Protocol == QLatin1String("FIREBIRD") && w1 == QLatin1String("EXECUTE") &&
            w2 == QLatin1String("PROCEDURE"))
            return set(C::Sql);
        return set(C::StoredProc);
    }
    if (Abbreviates(w1, "EXECR", 5) || Abbreviates(w1, "CALLR", 5)) {
        d.HasDataset = true;
        return set(C::StoredProcRows);
    }
    if (Abbreviates(w1, "EXPORT", 3))
        return set(C::Export);
    if (Abbreviates(w1, "HOST", 4) || w1.startsWith(QLatin1Char('$')))
        return stripped(C::Host);
    if (Abbreviates(w1, "PAUSE", 3))
        return set(C::Pause);
    if (Abbreviates(w1, "PRINT", 3)) {
        d.Argument = TextAfterWord(Text, w1);
        return set(C::Print);
    }
    if (Abbreviates(w1, "PROMPT", 3))
        return set(C::Prompt);
    if (Abbreviates(w1, "SET", 3)) {
        // isql's own settings, which a Firebird server does not know (extracts begin with
        // them); other SET statements there (GENERATOR, STATISTICS, ...) are the server's.
        if (Protocol == QLatin1String("FIREBIRD") &&
            ParseIsqlSetCommand(GetStatementWordArray(Text, 0, false, Rules)).Option !=
                TIsqlSetOption::None)
            return set(C::IsqlSet);
        return set(IsLocalSetOption(w2) ? C::Set : C::Sql);
    }
    if (Abbreviates(w1, "SPOOL", 3))
        return set(C::Spool);
    if (Abbreviates(w1, "START", 3) || w1.startsWith(QLatin1Char('@')))
        return set(C::Start);
    if (Abbreviates(w1, "TTITLE", 3))
        return set(C::TTitle);
    if (Abbreviates(w1, "UNDEFINE", 5))
        return set(C::Undefine);
    if (Abbreviates(w1, "VARIABLE", 3)) {
        d.Argument = TextAfterWord(Text, w1);
        return set(C::Variable);
    }
    if (Abbreviates(w1, "WHENEVER", 8))
        return stripped(C::Whenever);
    return d;
}

namespace {
// MariaDB's SELECT ... INTO OUTFILE, DUMPFILE or @variable answers with no rows. Run as a
// command all the same, rows the server does send are kept and shown.
bool WritesItsRowsElsewhere(const QString &Text, const QString &Protocol)
{
    if (Protocol.compare(QLatin1String("MYSQL"), Qt::CaseInsensitive) != 0)
        return false;
    static const QRegularExpression into(
        QStringLiteral("\\bINTO\\s+(OUTFILE\\b|DUMPFILE\\b|@)"),
        QRegularExpression::CaseInsensitiveOption);
    return into.match(Text).hasMatch();
}
} // namespace

TQueueOperation ChooseQueueOperation(const QString &Text, const QString &Preamble,
                                     const QString &Protocol, bool HasDataset)
{
    if (Preamble.contains(QLatin1String("/*-*/")))
        return TQueueOperation::Command;
    // Its lines come back as the rows of a query.
    const QString trimmed = Text.trimmed();
    if (CopyStreamOf(trimmed.constData(), trimmed.constData() + trimmed.size(),
                     SessionLiteralRules()) == TCopyStream::ToStdout)
        return TQueueOperation::Query;
    if (!HasDataset && !Preamble.contains(QLatin1String("/*+*/")) &&
        (!IsRowReturningStatement(Text, Protocol) || WritesItsRowsElsewhere(Text, Protocol)))
        return TQueueOperation::Command;
    return TQueueOperation::Query;
}

QString ReadOnlyRefusal(const QString &Text, const QString &Protocol, const TSqlLiteralRules &Rules)
{
    const QString u = UpperCaseAscii(StripSQLComments(Text, true, true, false, Rules));
    if (!IsRowReturningStatement(u, Protocol))
        return QStringLiteral("Can't run command because user is in read-only mode.");
    if (u.contains(QLatin1String(" FOR UPDATE")))
        return QStringLiteral(
            "Can't run select with \"for update\" because user is in read-only mode.");
    return QString();
}

namespace {

// Where the first word on a line after the command's own starts; -1 when there is none.
// Text read as it is (PROMPT, PAUSE, HOST) ends at the first line break; words read as words
// run on over a break only inside a quoted word.
qsizetype LaterLineAt(const QString &Text, bool AsWords)
{
    if (AsWords) {
        try {
            const TCommandWordList words = CommandWords(Text);
            for (qsizetype i = 1; i < words.size(); ++i)
                if (!WordOnLineOf(Text, words, i, words.at(i - 1).End))
                    return words.at(i).Offset;
            return -1;
        } catch (const ESqlLexError &) {
            // A quote never closed is text of the command's line like any other.
        }
    }
    const QChar *begin = Text.constData();
    const QChar *lineBreak = SqlLexDetail::FindLineBreak(begin, begin + Text.size());
    return lineBreak ? NextWordAt(Text, lineBreak - begin) : -1;
}

} // namespace

qsizetype TextNotTaken(const TStatementDispatch &D, const QString &Text)
{
    using C = TScriptCommand;
    // Each command's own reading says where it stopped.
    qsizetype end = -1;
    try {
        switch (D.Command) {
        case C::Prompt:
        case C::Pause:
        case C::Host:
            return LaterLineAt(Text, false);
        case C::Accept:
        case C::Clear:
        case C::Column:
        case C::Connect:
        case C::Export:
        case C::IsqlSet:
        case C::Start:
        case C::TTitle:
            return LaterLineAt(Text, true);
        case C::Beep:
            end = CommandWords(Text).value(0).End;
            break;
        case C::Define:
            end = ParseDefineCommand(Text).End;
            break;
        case C::Undefine:
            end = ParseUndefineCommand(Text).End;
            break;
        case C::Set:
            end = ParseSetCommand(Text).End;
            break;
        case C::Spool:
            end = ParseSpoolCommand(Text).End;
            break;
        case C::Print:
        case C::Variable: {
            const qsizetype word = CommandWords(Text).value(0).End;
            end = word + ParseVariableCommand(Text.mid(word)).End;
            break;
        }
        case C::Whenever:
            end = ParseWheneverCommand(Text).End;
            break;
        default:
            return -1;
        }
    } catch (const std::exception &) {
        return -1; // the command's own run says what is wrong
    }
    return NextWordAt(Text, end);
}

QString TextNotTakenMessage(const TStatementDispatch &D, const QString &Text, qsizetype Offset,
                            int Line)
{
    const QStringView before = QStringView(Text).left(Offset);
    // CR LF, LF and CR each end a line.
    Line += int(before.count(u'\n') + before.count(u'\r') - before.count(u"\r\n"));
    qsizetype lineEnd = Offset;
    while (lineEnd < Text.size() && Text.at(lineEnd) != u'\n' && Text.at(lineEnd) != u'\r')
        ++lineEnd;
    return QStringLiteral("The %1 command does not take the text on line %2: %3 (a script "
                          "command ends at its \";\").")
        .arg(D.FirstWord, QString::number(Line), Text.mid(Offset, lineEnd - Offset).trimmed());
}
