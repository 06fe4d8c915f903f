/*
 * Carries the line breaks of an original text over to its edited version. Both texts are first
 * reduced to single LFs so that they compare character by character. The longest common start and
 * end are then written with the breaks recorded from the original, and what lies between gets the
 * new break. The recorded breaks are used up in order, counted from the front for the start and
 * from the back for the end.
 */
#include "resultgrid/gridbase/LineBreakKeeper.h"

#include <QStringList>

#include <algorithm>

namespace {

// The text with every break as one LF, and each break's original form in order.
QString Split(const QString &Text, QStringList *Breaks)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n') {
            out += u'\n';
            if (Breaks)
                Breaks->append(QStringLiteral("\r\n"));
            // Steps over the LF of the pair, so that a CR LF counts as one break.
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += u'\n';
            if (Breaks)
                Breaks->append(QString(c));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString TLineBreakKeeper::Normalized(const QString &Text)
{
    return Split(Text, nullptr);
}

QString TLineBreakKeeper::Restore(const QString &Original, const QString &EditorText,
                                  const QString &NewBreak)
{
    const QString Edited = Split(EditorText, nullptr);
    QStringList breaks;
    const QString before = Split(Original, &breaks);
    const qsizetype shorter = std::min(before.size(), Edited.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == Edited.at(head))
        ++head;
    // The limit of shorter - head keeps the tail off characters the head already took: x LF edited
    // to x LF LF gives head 2 and tail 0, so the second LF counts as new.
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before.at(before.size() - 1 - tail) == Edited.at(Edited.size() - 1 - tail))
        ++tail;

    QString out;
    out.reserve(Edited.size() + breaks.size());
    qsizetype breakNo = 0;
    for (qsizetype i = 0; i < head; ++i) {
        const QChar c = Edited.at(i);
        if (c == u'\n')
            out += breaks.at(breakNo++);
        else
            out += c;
    }
    for (qsizetype i = head; i < Edited.size() - tail; ++i) {
        const QChar c = Edited.at(i);
        if (c == u'\n' || c == QChar(QChar::LineSeparator) || c == QChar(QChar::ParagraphSeparator))
            out += NewBreak;
        else
            out += c;
    }
    // The unchanged end: its breaks are the last ones of the original.
    qsizetype tailBreaks = 0;
    for (qsizetype i = Edited.size() - tail; i < Edited.size(); ++i)
        tailBreaks += Edited.at(i) == u'\n';
    // With 5 recorded breaks and 2 in the tail, the tail starts at number 3, whatever happened to
    // the breaks in between.
    breakNo = breaks.size() - tailBreaks;
    for (qsizetype i = Edited.size() - tail; i < Edited.size(); ++i) {
        const QChar c = Edited.at(i);
        if (c == u'\n')
            out += breaks.at(breakNo++);
        else
            out += c;
    }
    return out;
}
