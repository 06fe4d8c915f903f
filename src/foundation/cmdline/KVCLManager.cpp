/*
 * Turns the program's arguments, or one command line text, into a switch table and a file list.
 * Every constructor ends in ParseCommandLine; a single text goes through SplitCommandLine first,
 * which leaves the quotes in for the parser to remove. Lookups reduce the asked name to the form
 * used as the table's key. One instance for the whole process is held behind CLManager, which
 * builds it from ProcessArguments when none has been set.
 */
#include "KVCLManager.h"

#include "foundation/strings/LiteralRoutines.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

const QChar kQuote = QLatin1Char('"');

// The optional tells "never set" from "set to an empty list"; only the former falls back to Qt's
// arguments.
std::optional<QStringList> &startArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

std::unique_ptr<TKVCLManager> &processManager()
{
    static std::unique_ptr<TKVCLManager> manager;
    return manager;
}

// The arguments as one text for messages, with the values of the password switches hidden.
QString maskedCommandLine(const QStringList &arguments)
{
    QStringList shown;
    for (const QString &argument : arguments) {
        // Covers a value after a colon or directly in quotes, in either case of the letter:
        // "-p:abc" is shown as "-p:***".
        const bool password = argument.size() > 2 && argument.startsWith(QLatin1Char('-')) &&
                              (argument.at(1).toUpper() == QLatin1Char('P') ||
                               argument.at(1).toUpper() == QLatin1Char('E')) &&
                              (argument.at(2) == QLatin1Char(':') || argument.at(2) == kQuote);
        shown << (password ? argument.left(2) + QStringLiteral(":***") : argument);
    }
    return shown.join(QLatin1Char(' '));
}

} // namespace

TKVCLManager::TKVCLManager() : TKVCLManager(ProcessArguments()) {}

TKVCLManager::TKVCLManager(const QStringList &arguments)
{
    ParseCommandLine(arguments);
}

TKVCLManager::TKVCLManager(const QString &commandLine)
{
    if (commandLine.isEmpty()) {
        ParseCommandLine(ProcessArguments());
        return;
    }
    // The first token is the program itself. For a text of one token nothing is left to parse.
    ParseCommandLine(SplitCommandLine(commandLine).mid(1));
    CLError = commandLine.count(kQuote) % 2 != 0;
}

// Removes enclosing double quotes only when the whole text is one quoted literal, so that an
// argument such as "a"b keeps its tail instead of becoming a.
static QString DequoteWhole(const QString &text)
{
    const QString content = DequoteWith(text, kQuote);
    // Quoting the content again must give back the exact text; only then was the whole text one
    // literal.
    QString requoted = content;
    requoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + requoted + kQuote == text ? content : text;
}

void TKVCLManager::SetProcessArguments(const QStringList &arguments)
{
    // Has an effect on CLManager() only when called before its first use, since an instance parses
    // its arguments once, while being built.
    startArguments() = arguments;
}

QStringList TKVCLManager::ProcessArguments()
{
    if (startArguments())
        return *startArguments();
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::arguments().mid(1);
}

QStringList TKVCLManager::SplitCommandLine(const QString &commandLine)
{
    QStringList tokens;
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    for (;;) {
        // Blanks and control characters between tokens, and empty quoted pairs, are skipped.
        while (i < length) {
            if (commandLine.at(i).unicode() >= 0x0001 && commandLine.at(i).unicode() <= 0x0020)
                ++i;
            else if (commandLine.at(i) == kQuote && i + 1 < length &&
                     commandLine.at(i + 1) == kQuote)
                i += 2;
            else
                break;
        }
        // A U+0000 ends the whole command line, even when more text follows it.
        if (i >= length || commandLine.at(i).unicode() == 0)
            break;
        const qsizetype start = i;
        // Blanks inside quotes do not end a token, so prog -u"my login" x gives three tokens, the
        // second being -u"my login".
        while (i < length && commandLine.at(i).unicode() > 0x0020) {
            if (commandLine.at(i) == kQuote) {
                // A quoted stretch runs to the next quote, or to the end of the text.
                ++i;
                while (i < length && commandLine.at(i) != kQuote)
                    ++i;
            }
            // Steps over an ordinary character or the closing quote; after an unclosed quote there
            // is nothing left to step over.
            if (i < length)
                ++i;
        }
        tokens.append(commandLine.mid(start, i - start));
    }
    return tokens;
}

void TKVCLManager::ParseCommandLine(const QStringList &arguments)
{
    FCommandLineString = maskedCommandLine(arguments);
    const QFileInfo program(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QString());
    MyExeName = program.fileName();
    MyExePath = program.absolutePath();
    // The root folder already ends with a slash and must not get a second one.
    if (!MyExePath.endsWith(QLatin1Char('/')))
        MyExePath += QLatin1Char('/');

    for (const QString &token : arguments) {
        if (token.size() <= 1)
            continue;
        if (!token.startsWith(QLatin1Char('-'))) {
            const QString name = DequoteWhole(token);
            if (!name.isEmpty())
                CLFileList.append(name);
            continue;
        }
        QString text = token;
        const qsizetype quote = text.indexOf(kQuote);
        qsizetype separator = text.indexOf(QLatin1Char(':'));
        // A colon after the quote belongs to the value. In -f"a:b" the quote is at 2 and the colon
        // at 4, so a colon is inserted at 2, giving the name "f" and the value "a:b".
        if (quote >= 0 && (separator < 0 || separator > quote)) {
            // A value may follow the name directly in quotes: treat it as if a colon stood
            // in front of the quote.
            text.insert(quote, QLatin1Char(':'));
            separator = quote;
        }
        QString name;
        QString value;
        if (separator >= 0) {
            // Only the first colon separates: "-c:a:b" gives the name "c" and the value "a:b".
            name = text.mid(1, separator - 1);
            value = DequoteWhole(text.mid(separator + 1));
        } else {
            name = text.mid(1);
        }
        ParamDict.insert(name.toUpper(), value);
    }
}

QString TKVCLManager::lookupName(const QString &name)
{
    // Upper-cases just as ParseCommandLine does for its keys; the two must stay alike or no switch
    // is found.
    return TrimChars(name, TSysCharSet{u'-', u'/'}, 0).toUpper();
}

bool TKVCLManager::CLParamExists(const QString &CLParamName) const
{
    return ParamDict.contains(lookupName(CLParamName));
}

QString TKVCLManager::CLParamValue(const QString &CLParamName) const
{
    return ParamDict.value(lookupName(CLParamName));
}

QStringList TKVCLManager::GetParamNames() const
{
    // The order is the hash's own, not that of the command line, but it matches the order of
    // GetParamValues.
    return ParamDict.keys();
}

QStringList TKVCLManager::GetParamValues() const
{
    return ParamDict.values();
}

TKVCLManager *CLManager()
{
    auto &manager = processManager();
    if (!manager)
        manager = std::make_unique<TKVCLManager>();
    // Ownership stays here; callers must not delete the pointer.
    return manager.get();
}

void SetCLManager(std::unique_ptr<TKVCLManager> manager)
{
    // Destroys the previous instance, so pointers taken from CLManager() earlier become invalid.
    // After a null is set, the next CLManager() call builds a new parser.
    processManager() = std::move(manager);
}
