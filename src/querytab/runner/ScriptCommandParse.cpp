/*
 * Reads the text of one script command at a time into a small result struct and carries nothing
 * out; FindStartFile alone looks at the disk. Functions keep no state between calls, so the order
 * of commands in a script does not matter here. Parsers built on CommandWords also report End, the
 * position up to which the text was read, while the others take the whole text they are given. Bad
 * input either raises an exception or leaves the result at its defaults, so a caller has to look
 * at fields such as Valid, Option or Form. A START command goes through three steps in turn:
 * ParseStartCommand gives the name, StartFilePath places it in a folder and FindStartFile matches
 * it to a real file.
 */
#include "ScriptCommandParse.h"

#include "ScriptRunTypes.h"

#include "foundation/sqllex/CommandWords.h"
#include "foundation/sqllex/SqlWords.h"
#include "foundation/strings/LiteralRoutines.h"
#include "foundation/strings/StringSearch.h"
#include "platform/files/FileNames.h"
#include "resultgrid/gridmgr/DateTimeFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

bool Is(const QString &Word, const char *Keyword, int MinLength = 0)
{
    return IsKeywordAbbreviation(Word, QLatin1String(Keyword), MinLength);
}

bool IsBlank(QChar C)
{
    // Control characters count as blanks too, so a tab or a line break ends a word just as a space
    // does. A no-break space (0xA0) does not.
    return C.unicode() <= 0x20;
}

// The text after its first blank, trimmed; the whole text trimmed when it has none.
QString AfterFirstBlank(const QString &Text)
{
    // The text has to begin at the command word: a leading blank would be taken for the first one
    // and the command word would stay in the result.
    const qsizetype at = std::find_if(Text.begin(), Text.end(), IsBlank) - Text.begin();
    return at >= Text.size() ? Text.trimmed() : Text.mid(at + 1).trimmed();
}

// The words after the command word, comments stripped.
QStringList ArgumentWords(const QString &Statement)
{
    QStringList words = GetStatementWordArray(Statement, 0, false);
    // removeFirst needs a non-empty list, and a statement may yield no words.
    if (!words.isEmpty())
        words.removeFirst();
    return words;
}

// Splits at commas outside single quotes.
QStringList SplitArguments(const QString &Text)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    // A doubled quote switches the state twice and so leaves it as it was: 'a,b''c',2 splits into
    // 'a,b''c' and 2. The quotes stay in the parts for the caller to remove.
    for (const QChar c : Text) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no comma after it. Empty parts are kept, so n separating commas give n + 1
    // parts and an empty text gives one empty part.
    parts << part;
    return parts;
}

} // namespace

// ---------------------------------------------------------------- SET

TSetOption SetOptionOf(const QString &Option)
{
    struct Entry
    {
        const char *Keyword;
        // The shortest spelling accepted, in characters: 3 lets DEF stand for DEFINE.
        int MinLength;
        TSetOption Option;
    };
    // Tested in this order: BINDPROMPTING before BINDING.
    static const Entry table[] = {
        {"DEFINE", 3, TSetOption::Define},
        {"SCAN", 0, TSetOption::Define},
        {"BINDPROMPTING", 10, TSetOption::BindPrompting},
        {"ARRAYSIZE", 0, TSetOption::ArraySize},
        {"ECHO", 0, TSetOption::Echo},
        {"BINDING", 4, TSetOption::Binding},
        {"HEADING", 4, TSetOption::Heading},
        {"FEEDBACK", 4, TSetOption::Feedback},
        {"EMBEDDED", 0, TSetOption::Embedded},
        {"RECORDLIMIT", 9, TSetOption::RecordLimit},
        {"ERRORS", 0, TSetOption::Errors},
        {"SERVEROUTPUT", 9, TSetOption::ServerOutput},
        {"NOSEPARATORS", 5, TSetOption::NoSeparators},
        {"TRANSPOSED", 9, TSetOption::Transposed},
        {"ENCODING", 0, TSetOption::Encoding},
    };
    // The first match wins, so an entry whose short form could also fit a later one must stay
    // above it.
    for (const Entry &entry : table)
        if (Is(Option, entry.Keyword, entry.MinLength))
            return entry.Option;
    return TSetOption::Unknown;
}

TSetCommand ParseSetCommand(const QString &Statement)
{
    const TCommandWordList words = CommandWords(Statement);
    TSetCommand result;
    // A bare SET, or SET with an option and no value, is no error: the fields not reached keep
    // their defaults and End stops after the last word read.
    if (words.size() < 2) {
        result.End = words.isEmpty() ? 0 : words.front().End;
        return result;
    }
    result.Option = SetOptionOf(DequoteString(words.at(1).Text));
    result.End = words.at(1).End;
    if (words.size() < 3)
        return result;
    result.Value = DequoteString(words.at(2).Text);
    result.End = words.at(2).End;
    // Words after the value on its own line are passed over (SET SERVEROUTPUT ON SIZE n).
    qsizetype last = 2;
    // The line meant is the one the value starts on, not the one SET stands on. For SET
    // SERVEROUTPUT ON SIZE 5 the value stays ON, while End moves past the 5 so that the rest is
    // not left over as another statement.
    for (qsizetype i = 3; WordOnLineOf(Statement, words, i, words.at(2).Offset); ++i) {
        result.End = words.at(i).End;
        last = i;
    }
    // An encoding's name may hold blanks ("UTF-8 with BOM"): it is the rest of the line, whole,
    // so that no word of it is dropped and the name either matches or is refused.
    if (result.Option == TSetOption::Encoding && last > 2) {
        // The words are joined again from the value on, with one blank between them however many
        // were written: words 2 to 4 give "UTF-8 with BOM". An encoding of a single word keeps the
        // value set above, with its quotes removed.
        QStringList parts;
        for (qsizetype i = 2; i <= last; ++i)
            parts << words.at(i).Text;
        result.Value = parts.join(QLatin1Char(' '));
    }
    return result;
}

std::optional<bool> ParseOnOff(const QString &Value)
{
    // The whole value is compared, without trimming or abbreviation. Callers must tell "no value"
    // apart from false, since a misspelt word is not the same as OFF.
    if (Value.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
        return true;
    if (Value.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

int ParseSetInteger(const QString &Value)
{
    bool ok = false;
    // Empty text, trailing letters and numbers too large for an int all fail and give -1. Negative
    // numbers are passed through, so "-5" gives -5 and a written "-1" looks the same as a failure.
    const int number = Value.toInt(&ok, 10);
    return ok ? number : -1;
}

// ---------------------------------------------------------------- isql's SET

TIsqlSetCommand ParseIsqlSetCommand(const QStringList &Words)
{
    TIsqlSetCommand result;
    if (Words.size() < 2 || !Is(Words.at(0), "SET", 3))
        return result;
    // Index of the value word: 2 after SET AUTODDL or SET NAMES, 3 after SET SQL DIALECT, whose
    // option takes two words.
    qsizetype value = 0;
    if (Is(Words.at(1), "AUTODDL")) {
        result.Option = TIsqlSetOption::AutoDdl;
        value = 2;
    } else if (Is(Words.at(1), "NAMES")) {
        result.Option = TIsqlSetOption::Names;
        value = 2;
    } else if (Words.size() > 2 && Is(Words.at(1), "SQL") && Is(Words.at(2), "DIALECT")) {
        result.Option = TIsqlSetOption::SqlDialect;
        value = 3;
    } else {
        return result;
    }
    // value() gives an empty string when the index is past the end, so a missing value needs no
    // check of its own.
    result.Value = Words.value(value);
    // The start is held to the list's size because value + 1 may lie beyond it: with two words and
    // value 2, 3 becomes 2 and the range is empty. Empty padding words do not count as extra.
    result.Extra = std::any_of(Words.begin() + std::min(value + 1, Words.size()), Words.end(),
                               [](const QString &Word) { return !Word.isEmpty(); });
    return result;
}

// ---------------------------------------------------------------- ACCEPT

TAcceptCommand ParseAcceptCommand(const QString &Text)
{
    TSqlWordList words;
    // The limit of one more than the text's length is above any possible number of words, so the
    // list is complete.
    ListLeadingWords(Text.constData(), Text.constData() + Text.size(), int(Text.size()) + 1, words,
                     false);
    if (words.size() < 2)
        throw EScriptError(QStringLiteral("Incomplete Accept command:"), seError);

    TAcceptCommand result;
    result.Name = words.at(1).Text;
    // Gives the keyword's position in Text, or -1 when it is absent. Positions rather than words
    // are needed because prompts and defaults are cut from the text as written, with their blanks
    // and quotes.
    auto offsetOf = [&words](const char *Keyword, int MinLength) -> int {
        const int index = IndexOfAbbreviation(QLatin1String(Keyword), MinLength, words);
        return index < 0 ? -1 : words.at(index).Offset;
    };
    const int defaultAt = offsetOf("DEFAULT", 3);
    const int promptAt = offsetOf("PROMPT", 0);
    const int noPromptAt = offsetOf("NOPROMPT", 4);
    const int hideAt = offsetOf("HIDE", 0);

    // The part from a keyword to the next of the given offsets after it, without the keyword.
    auto partFrom = [&Text](int From, std::initializer_list<int> Ends) {
        // Keywords may come in any order, so the nearest following one ends the part; absent ones
        // (-1) and earlier ones fail the e > From test. In "ACCEPT x PROMPT 'Name' DEFAULT 'Bob'"
        // PROMPT is at 9 and DEFAULT at 23, so the cut is "PROMPT 'Name'" and the prompt 'Name'.
        int end = int(Text.size());
        for (const int e : Ends)
            if (e > From && e < end)
                end = e;
        return GetTextAfterFirstWord(Text.mid(From, end - From).trimmed());
    };
    if (promptAt >= 0)
        result.Prompt = partFrom(promptAt, {defaultAt, hideAt});
    // Kept apart from the text so that a DEFAULT with an empty text differs from no DEFAULT at
    // all.
    result.HasDefault = defaultAt >= 0;
    if (result.HasDefault)
        result.Default = partFrom(defaultAt, {promptAt, noPromptAt, hideAt});
    result.Hide = hideAt >= 0;
    return result;
}

// ---------------------------------------------------------------- COLUMN and CLEAR

TColumnCommand ParseColumnCommand(const QString &Statement)
{
    const QStringList words = ArgumentWords(Statement);
    TColumnCommand result;
    if (words.isEmpty())
        return result;
    result.Name = words.at(0);
    // Actions are appended in the order written, so a CLEAR followed by FORMAT stays in that
    // sequence for whoever applies them.
    auto setting = [&result](TColSettingType Kind, const QString &Value) {
        result.Actions.push_back({TColumnAction::Set, Kind, Value});
    };
    // Each keyword decides whether the word after it is its value. "sal FORMAT 999 HEADING Pay"
    // reads FORMAT at 1 with 999, then HEADING at 3 with Pay, and gives two Set actions.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &word = words.at(i);
        // A keyword at the end of the statement gets an empty value; skipping past the end then
        // simply stops the loop.
        const QString next = i + 1 < words.size() ? words.at(i + 1) : QString();
        // Keywords with an empty branch below (ENTMAP, LIKE, OLD_VALUE) record nothing but still
        // use up their value, which would otherwise be read as a keyword. Flags and unknown words
        // must set this to false, or they would swallow the next keyword.
        bool takesNext = true;
        if (Is(word, "ALIAS", 3))
            setting(csAlias, next);
        else if (Is(word, "BLOBEXT"))
            setting(csBlobExt, next);
        else if (Is(word, "CLEAR", 3)) {
            // The setting here only fills the field: the action concerns the column's settings as
            // a whole.
            result.Actions.push_back({TColumnAction::Clear, csHeading, QString()});
            takesNext = false;
        } else if (Is(word, "ENTMAP"))
            ;
        else if (Is(word, "FOLD_AFTER", 6) || Is(word, "FOLD_BEFORE", 6))
            takesNext = false;
        else if (Is(word, "FORMAT", 3))
            setting(csFormat, DequoteString(next));
        else if (Is(word, "HEADING", 3))
            setting(csHeading, next);
        else if (Is(word, "JUSTIFY", 3))
            setting(csJustify, next);
        else if (Is(word, "LIKE"))
            ;
        else if (Is(word, "NEWLINE", 4))
            takesNext = false;
        else if (Is(word, "NEW_VALUE", 5))
            result.Actions.push_back({TColumnAction::NewValue, csHeading, next});
        else if (Is(word, "NOPRINT", 5) || Is(word, "PRINT", 3))
            takesNext = false;
        else if (Is(word, "NULL", 3))
            setting(csNullText, next);
        else if (Is(word, "OLD_VALUE", 5))
            ;
        else if (Is(word, "ON")) {
            setting(csOnOff, QStringLiteral("ON"));
            takesNext = false;
        } else if (Is(word, "OFF")) {
            setting(csOnOff, QStringLiteral("OFF"));
            takesNext = false;
        } else
            takesNext = false;
        if (takesNext)
            ++i;
    }
    return result;
}

TClearCommand ParseClearCommand(const QString &Statement)
{
    TClearCommand result;
    // Several options may stand in one command, each setting its own flag; other words are passed
    // over.
    for (const QString &word : ArgumentWords(Statement)) {
        if (Is(word, "COLUMNS", 3))
            result.Columns = true;
        else if (Is(word, "SCREEN", 3))
            result.Screen = true;
        else if (Is(word, "LOG"))
            result.Log = true;
    }
    return result;
}

// ---------------------------------------------------------------- EXECUTE and CALL

TSProcCall ParseStoredProcCall(const QString &Statement, const TSqlLiteralRules &Rules)
{
    // Comments go first, so that a parenthesis, comma or equals sign inside one cannot shift the
    // cuts made below.
    QString text = GetTextAfterFirstWord(StripSQLComments(Statement, true, false, false, Rules));
    TSProcCall result;
    // Only an "=" before the argument list assigns a result: one inside an argument ("x=1")
    // is part of that argument.
    const qsizetype open = text.indexOf(u'(');
    const qsizetype equals = text.indexOf(u'=');
    // "x := f(1)" has "=" at 3 and "(" at 6, so x receives the result. In "p(a=1)" the parenthesis
    // comes first and the whole of a=1 stays an argument.
    if (equals >= 0 && (open < 0 || equals < open)) {
        QString name = text.left(equals);
        // Removes the colon of ":=", which stands before the equals sign. A colon in front of the
        // name is kept.
        while (name.endsWith(u':'))
            name.chop(1);
        result.ResultVarName = name.trimmed();
        text = text.mid(equals + 1);
    }
    // Searched again because the text may have lost its front part above, which makes the earlier
    // position out of date.
    const qsizetype first = text.indexOf(u'(');
    // The last closing parenthesis is used so that nested calls stay inside the argument list.
    // Text after it is dropped when the name is cut out.
    const qsizetype last = text.lastIndexOf(u')');
    if (first >= 0 && last > first) {
        const QString inside = text.mid(first + 1, last - first - 1);
        // "f()" has no argument, not one empty one.
        if (!inside.trimmed().isEmpty())
            for (const QString &part : SplitArguments(inside))
                result.Arguments << DequoteString(part.trimmed());
        text = text.left(first);
    }
    result.ProcName = text.trimmed();
    if (result.ProcName.isEmpty())
        throw Exception(QStringLiteral("Stored procedure name not found in EXEC/CALL statement."));
    return result;
}

// ---------------------------------------------------------------- HOST

THostCommand ParseHostCommand(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    // "$" needs no blank after it ("$ls"), so it is removed as one character, whereas HOST is
    // removed as a word.
    const QString command = trimmed.startsWith(u'$') ? trimmed.mid(1).trimmed()
                                                     : GetTextAfterFirstWord(trimmed).trimmed();
    THostCommand result;
    const qsizetype blank = command.indexOf(u' ');
    const QString firstWord = blank < 0 ? command : command.left(blank);
    // The whole first word must be CD, so a command that merely begins with those letters goes out
    // as a command. CD alone gives an empty folder.
    if (firstWord.compare(QLatin1String("CD"), Qt::CaseInsensitive) == 0) {
        result.ChangeFolder = true;
        result.Argument = DequoteString(command.mid(firstWord.size()).trimmed());
    } else {
        result.Argument = DequoteString(command);
    }
    return result;
}

// ---------------------------------------------------------------- START

TStartCommand ParseStartCommand(const QString &Statement)
{
    QString text = Statement.trimmed();
    if (text.size() > 1 && text.startsWith(u'@')) {
        // "@", "@@" and blanks after them are all removed: "@@ run" becomes "run". The size test
        // keeps at least one character, so text[0] is always there.
        while (text.size() > 1 && (text[0] == u'@' || text[0] == u' ' || text[0] == u'\t'))
            text.remove(0, 1);
    } else {
        text = GetTextAfterFirstWord(text);
    }

    TStartCommand result;
    if (text.startsWith(u'"') || text.startsWith(u'\'')) {
        // A quoted name is taken whole: the other quote character is part of it, and its own
        // quote doubled stands for one.
        const QChar quote = text.at(0);
        QString name;
        qsizetype i = 1;
        for (;; ++i) {
            // The closing quote is missing: the result goes back with Valid still false.
            if (i >= text.size())
                return result;
            // For 'it''s.sql' 5 the doubled quote adds one quote and the loop goes on; the single
            // one ends the name it's.sql, and 5 is left as the arguments.
            if (text.at(i) == quote) {
                if (i + 1 < text.size() && text.at(i + 1) == quote) {
                    name += quote;
                    ++i;
                    continue;
                }
                break;
            }
            name += text.at(i);
        }
        result.FileName = name;
        result.Arguments = text.mid(i + 1).trimmed();
    } else {
        // The name as written: file names on this system tell letter case apart.
        result.FileName = GetFirstBareWord(text.constData());
        const qsizetype at = text.indexOf(result.FileName);
        // The extra 1 skips the character that ended the name. When the name fills the text, mid()
        // starts past the end and gives an empty string.
        result.Arguments = at < 0 ? QString() : text.mid(at + result.FileName.size() + 1).trimmed();
    }
    if (result.FileName.isEmpty())
        return result;
    // The last part of the path alone is tested, so a dot in a folder's name does not count:
    // "v1.2/run" becomes "v1.2/run.sql".
    if (!QFileInfo(result.FileName).fileName().contains(u'.'))
        result.FileName += QStringLiteral(".sql");
    result.Valid = true;
    return result;
}

QString StartFilePath(const QString &FileName, const QString &DefaultDir, const QString &CurrentDir,
                      const QString &HomeDir)
{
    if (FileName.startsWith(u'/'))
        return FileName;
    if (FileName == QLatin1String("~"))
        return HomeDir;
    // "~/" is replaced by the home folder. A name such as "~abc" gets no such treatment and is
    // placed in the default folder like any other.
    if (FileName.startsWith(QLatin1String("~/")))
        return QDir(HomeDir).filePath(FileName.mid(2));
    const QString folder = DefaultDir.isEmpty() ? CurrentDir : DefaultDir;
    // This only joins the texts; whether the file exists is left to FindStartFile.
    return QDir(folder).filePath(FileName);
}

QString FindStartFile(const QString &Path)
{
    const QFileInfo info(Path);
    // The exact spelling is tried first, so that where Run.sql and run.sql both exist the one
    // named is taken.
    if (FileNames::IsRegularFile(Path))
        return Path;
    const QDir folder = info.dir();
    // Letter case is ignored in the file's own name only; the folders in front of it must be spelt
    // as they are on disk.
    const QStringList names = FileNames::RegularFileNames(folder.path());
    for (const QString &name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

// ---------------------------------------------------------------- VARIABLE and PRINT

TVariableCommand ParseVariableCommand(const QString &Text)
{
    const TCommandWordList words = CommandWords(Text);
    TVariableCommand result;
    // Its words stand on the command's line; a value in quotes may go on over lines.
    const qsizetype lineStart = 0;
    qsizetype i = 0;
    // This also bounds the index: the code below reads words.at(I) only where this has held.
    auto onLine = [&](qsizetype I) { return WordOnLineOf(Text, words, I, lineStart); };
    static const struct
    {
        const char *Word;
        TParamType Kind;
    } kinds[] = {{"IN", ptInput}, {"OUT", ptOutput}, {"INOUT", ptInputOutput}, {"RES", ptResult}};
    // A direction word counts only when another word follows it on the line. "IN x" sets the
    // direction, while "IN" alone is a variable of that name.
    if (onLine(i + 1)) {
        for (const auto &kind : kinds) {
            if (words.at(i).Text.compare(QLatin1String(kind.Word), Qt::CaseInsensitive) == 0) {
                result.Kind = kind.Kind;
                ++i;
                break;
            }
        }
    }
    if (!onLine(i)) {
        result.Form = TVariableCommand::PrintAll;
        return result;
    }

    // name [type [(size)]] [= value]: "=" may stand alone or touch the words beside it.
    QStringList parts;     // name, then type pieces, before any "="
    bool assign = false;
    QString value;
    bool hasValueWord = false;
    for (; onLine(i); ++i) {
        const TCommandWord &w = words.at(i);
        const QString &t = w.Text;
        // An equals sign inside a quoted word belongs to the value, so such a word is not searched
        // for one.
        const qsizetype equals = t.startsWith(u'\'') || t.startsWith(u'"') ? -1 : t.indexOf(u'=');
        if (!assign && equals >= 0) {
            assign = true;
            if (equals > 0)
                parts << t.left(equals);
            result.End = w.End;
            // "x=5" is one word and gives both name and value here. For "x = 5" or "x= 5" nothing
            // follows the sign, so the next turn of the loop takes the value.
            if (equals + 1 < t.size()) {
                value = t.mid(equals + 1);
                hasValueWord = true;
                // Moves past the value before leaving, so that the check after the loop sees
                // whether anything is left on the line.
                ++i;
                break;
            }
            continue;
        }
        if (assign) {
            value = t;
            hasValueWord = true;
            result.End = w.End;
            ++i;
            break;
        }
        // A size in parentheses belongs to its type: VARCHAR2 (20), NUMBER(10, 2).
        bool sizePart = false;
        // With "n" and "VARCHAR2" read, "(20)" opens a size and is added to give VARCHAR2(20).
        // After "NUMBER(10," a parenthesis is still open, so "2)" is added too and the type
        // becomes NUMBER(10,2).
        if (parts.size() == 2) {
            const QString &type = parts.last();
            sizePart = type.count(u'(') > type.count(u')') ||
                       (t.startsWith(u'(') && !type.contains(u'('));
        }
        // A further word that is no size ends the reading. End still points behind the type, so
        // the word is left unread.
        if (parts.size() >= 2 && !sizePart)
            break;
        if (sizePart)
            parts.last() += t;
        else
            parts << t;
        result.End = w.End;
    }
    // A variable may be written :x or x; removing the colons makes both the same name.
    for (QString &part : parts)
        while (part.startsWith(u':'))
            part.remove(0, 1);
    if (assign) {
        result.Form = TVariableCommand::Assign;
        // name [type] = value, and no more words on its line.
        if (parts.isEmpty() || !hasValueWord || onLine(i))
            throw Exception(QStringLiteral("Badly formed var statement."));
        result.Name = parts.at(0);
        if (parts.size() > 1)
            result.Type = parts.at(1);
        result.Value = DequoteString(value);
        // '' empties the variable: an empty value is a value.
        result.HasValue = true;
        return result;
    }
    if (parts.size() == 2) {
        result.Form = TVariableCommand::Declare;
        result.Name = parts.at(0);
        result.Type = parts.at(1);
    } else if (parts.size() == 1) {
        result.Name = parts.at(0);
        // CLEARALL has its meaning only as the single word; with a type or a value after it, it is
        // an ordinary variable name.
        result.Form = result.Name.compare(QLatin1String("CLEARALL"), Qt::CaseInsensitive) == 0
                          ? TVariableCommand::ClearAll
                          : TVariableCommand::PrintOne;
    }
    return result;
}

// ---------------------------------------------------------------- WHENEVER, PAUSE, PROMPT

TWheneverCommand ParseWheneverCommand(const QString &Text)
{
    const TCommandWordList words = CommandWords(Text);
    if (words.size() < 3)
        throw EScriptError(QStringLiteral("WHENEVER statement should have at least three parts:"),
                           seError);
    TWheneverCommand result;
    // Other conditions are read the same way, but their unknown words are left unread instead of
    // refused.
    result.SqlError = Is(words.at(1).Text, "SQLERROR");
    result.End = words.at(2).End;
    // Compares whole words and gives false past the end, so the optional words can be asked for
    // without a size check.
    const auto word = [&](qsizetype I, const char *Keyword) {
        return I < words.size() &&
               words.at(I).Text.compare(QLatin1String(Keyword), Qt::CaseInsensitive) == 0;
    };
    // Optional words stand on the action's line.
    const auto onLine = [&](qsizetype I) {
        return WordOnLineOf(Text, words, I, words.at(2).Offset);
    };
    TWheneverSqlError &action = result.Action;
    action.Ignore = word(2, "CONTINUE");
    action.Exit = word(2, "EXIT");
    qsizetype i = 3;
    // A word that is none of these is refused, never guessed at (EXIT COMIT).
    const auto refuse = [&](qsizetype I) {
        throw EScriptError(QStringLiteral("WHENEVER SQLERROR %1: \"%2\" is not one of its words; "
                                          "nothing was changed.")
                               .arg(words.at(2).Text.toUpper(), words.at(I).Text),
                           seError);
    };
    // COMMIT or ROLLBACK directly after EXIT is no status, so it is left for the next step. "EXIT
    // 3 ROLLBACK" sets the status to 3 here, moves i to 4 and finds ROLLBACK there.
    if (action.Exit && onLine(i) && !word(i, "COMMIT") && !word(i, "ROLLBACK")) {
        // EXIT n, SUCCESS, FAILURE, WARNING, or a variable (SQL.SQLCODE, :status) whose
        // value no run here knows: FAILURE.
        bool number = false;
        const int code = words.at(i).Text.toInt(&number);
        if (result.SqlError && !number && !word(i, "SUCCESS") && !word(i, "FAILURE") &&
            !word(i, "WARNING") && !word(i, "SQL.SQLCODE") && !word(i, "SQL.OSCODE") &&
            !words.at(i).Text.startsWith(u':'))
            refuse(i);
        // A status outside a process's range would read as another one (256 as success).
        if (number && code >= 0 && code <= 255)
            action.ExitStatus = code;
        else if (word(i, "SUCCESS"))
            action.ExitStatus = 0;
        else if (word(i, "WARNING"))
            action.ExitStatus = 2;
        result.End = words.at(i).End;
        ++i;
    }
    if ((action.Exit || action.Ignore) && onLine(i)) {
        if (word(i, "COMMIT") || word(i, "ROLLBACK") || (action.Ignore && word(i, "NONE"))) {
            result.End = words.at(i).End;
            // CONTINUE COMMIT and CONTINUE ROLLBACK end the transaction at each error, as EXIT
            // does at its one.
            if (!word(i, "NONE"))
                action.ExitTransaction =
                    word(i, "COMMIT") ? TExitTransaction::Commit : TExitTransaction::Rollback;
        } else if (result.SqlError) {
            refuse(i);
        }
    }
    return result;
}

QString PauseText(const QString &Statement)
{
    // A semicolon at the end stays in the text shown, unlike in PromptText.
    return AfterFirstBlank(Statement);
}

QString PromptText(const QString &Statement)
{
    // The semicolon goes first, so "PROMPT Done;" shows "Done".
    return AfterFirstBlank(TrimTrailingSemicolon(Statement));
}

QString PrintTimeLine(const QDateTime &When)
{
    // The leading "-- " makes the line an SQL comment. In this format mm is the month and nn the
    // minutes.
    return QStringLiteral("-- ") +
           FormatDateTime(QStringLiteral("mm/dd/yyyy hh:nn:ss am/pm"), When);
}
