#pragma once

#include <QList>
#include <QString>

// The words of a script command as the command reads them: runs of non-blank characters in
// which '...' and "..." are taken whole (a quoted file name or value may hold blanks and line
// breaks), with blanks and comments between them skipped. Each command's reader takes the
// words it knows and says where it stopped; text after that is text the command does not take.
struct TCommandWord
{
    qsizetype Offset = 0; // where the word starts in the text
    qsizetype End = 0;    // just past its last character
    QString Text;         // as written, quotes included
};
using TCommandWordList = QList<TCommandWord>;

// A final ";" belongs to no word. Throws ESqlLexError for a quote that is never closed.
TCommandWordList CommandWords(const QString &Text);

// Whether word I exists and starts on the line on which the character at Offset lies (a
// command's optional words stand on the line of the word before them).
bool WordOnLineOf(const QString &Text, const TCommandWordList &Words, qsizetype I,
                  qsizetype Offset);

// Where the first word after From starts (blanks and comments skipped); -1 when none follows
// (a final ";" alone is none).
qsizetype NextWordAt(const QString &Text, qsizetype From);
