/*
 * Tells whether a statement is a COPY that exchanges data with the client. A cheap test of the
 * leading characters comes first, and the statement is copied and split into words just when that
 * passes.
 */
#include "CopyStatement.h"

#include "SqlCharClass.h"
#include "SqlLexError.h"
#include "SqlWords.h"

#include <QStringList>

// P must stand at the first word itself: a blank or comment before COPY gives None.
TCopyStream CopyStreamOf(const QChar *P, const QChar *Stop, const TSqlLiteralRules &Rules)
{
    // Only a statement that begins with the word COPY is read further (a script parse asks
    // this of every statement).
    if (Stop - P < 4 || SqlChar::UpAscii(P[0].unicode()) != u'C' ||
        SqlChar::UpAscii(P[1].unicode()) != u'O' || SqlChar::UpAscii(P[2].unicode()) != u'P' ||
        SqlChar::UpAscii(P[3].unicode()) != u'Y' ||
        (Stop - P > 4 && SqlChar::IsWordAt(P + 4, P, Stop)))
        return TCopyStream::None;
    QStringList words;
    try {
        words = GetStatementWordArray(QString(P, Stop - P), 0, false, Rules);
    } catch (const ESqlLexError &) {
        // Text that cannot be split into words counts as no stream, so the error does not stop the
        // caller.
        return TCopyStream::None;
    }
    // Needs at least three words; the first matching pair decides.
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString &next = words.at(i + 1);
        if (word.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
            next.compare(QLatin1String("STDIN"), Qt::CaseInsensitive) == 0)
            return TCopyStream::FromStdin;
        if (word.compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0 &&
            next.compare(QLatin1String("STDOUT"), Qt::CaseInsensitive) == 0)
            return TCopyStream::ToStdout;
    }
    return TCopyStream::None;
}
