/*
 * Splits a SPOOL statement into target, mode and end offset. The result is filled word by word, so
 * an early return hands back what was read so far: without words End stays 0, and with one word it
 * lies at that word's end.
 */
#include "SpoolCommand.h"

#include "foundation/sqllex/CommandWords.h"
#include "foundation/sqllex/SqlWords.h"

TSpoolCommand ParseSpoolCommand(const QString &Statement)
{
    const TCommandWordList words = CommandWords(Statement);
    TSpoolCommand result;
    if (words.isEmpty())
        return result;
    result.End = words.front().End;
    if (words.size() < 2)
        return result;
    // A quoted name as the statement's words read it: without its quotes.
    result.Target = GetStatementWordArray(words.at(1).Text, 1, true).at(0);
    result.End = words.at(1).End;
    const bool takesNoMode = words.at(1).Text.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0 ||
                             words.at(1).Text.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0 ||
                             words.at(1).Text.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
    // The check has to be false when there is no third word, since words.at(2) is read next.
    if (takesNoMode || !WordOnLineOf(Statement, words, 2, words.at(1).Offset))
        return result;
    const QString &mode = words.at(2).Text;
    // Any other word is no mode: End stays at the target's end, leaving that word to whatever
    // follows the command.
    if (IsKeywordAbbreviation(mode, QStringLiteral("CREATE"), 3) ||
        IsKeywordAbbreviation(mode, QStringLiteral("REPLACE"), 3) ||
        IsKeywordAbbreviation(mode, QStringLiteral("APPEND"), 3)) {
        result.Mode = mode;
        result.End = words.at(2).End;
    }
    return result;
}
