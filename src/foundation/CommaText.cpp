/*
 * Writes a list of texts as one comma-separated text and reads it back. The mode decides whether
 * blanks count as separators, so a text must be read in the mode it was written in. Joining quotes
 * an item only when needsQuotes finds a character that would break it apart. Splitting walks the
 * text once with a single position that the quoted and the unquoted branch both move forward.
 */
#include "CommaText.h"

namespace {

const QChar kQuote = u'"';
const QChar kComma = u',';

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

bool needsQuotes(const QString &item, TCommaTextMode mode)
{
    for (QChar c : item) {
        if (c == kQuote || c == kComma || c.unicode() == 0)
            return true;
        if (mode == TCommaTextMode::NonStrict && isBlank(c))
            return true;
    }
    return false;
}

} // namespace

QString CommaTextJoin(const QStringList &items, TCommaTextMode mode)
{
    // Without this case a list of one empty item would be written as the empty text, which reads
    // back as a list with no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    // Sized once: a saved login joins a dozen items, and a list of thousands is joined in turn.
    qsizetype size = items.size();
    // Room for one comma and two enclosing quotes per item. Doubled inner quotes can exceed it,
    // and then the string simply grows.
    for (const QString &item : items)
        size += item.size() + 2;
    result.reserve(size);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += kComma;
        const QString &item = items.at(i);
        if (needsQuotes(item, mode)) {
            result += kQuote;
            for (QChar c : item) {
                if (c == kQuote)
                    result += kQuote;
                result += c;
            }
            result += kQuote;
        } else {
            result += item;
        }
    }
    return result;
}

QStringList CommaTextSplit(const QString &text, TCommaTextMode mode)
{
    const bool strict = mode == TCommaTextMode::Strict;
    const qsizetype n = text.size();
    QStringList items;
    items.reserve(text.count(kComma) + 1);
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && isBlank(text.at(p)))
                ++p;
    };

    // A leading blank would otherwise end the first item at once and add an empty one.
    skipBlanks();
    while (p < n) {
        QString item;
        if (text.at(p) == kQuote) {
            // Runs to the closing quote; two quotes inside stand for one. An unterminated
            // quote takes the rest of the text.
            // Taken in runs up to each quote, not character by character.
            ++p;
            // Start of the stretch not copied yet. For "a""b" the stretch a is copied, then one
            // quote, then the stretch b.
            qsizetype run = p;
            while (p < n) {
                if (text.at(p) == kQuote) {
                    item += QStringView(text).sliced(run, p - run);
                    if (p + 1 < n && text.at(p + 1) == kQuote) {
                        item += kQuote;
                        p += 2;
                        run = p;
                        continue;
                    }
                    ++p;
                    // Marks that the closing quote was found and everything before it copied, so
                    // the step after the loop adds nothing.
                    run = -1;
                    break;
                }
                ++p;
            }
            if (run >= 0)
                item += QStringView(text).sliced(run, p - run);
        } else {
            const qsizetype start = p;
            while (p < n && text.at(p) != kComma && (strict || !isBlank(text.at(p))))
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        skipBlanks();
        if (p < n && text.at(p) == kComma) {
            // The loop ends with the text, so the empty item after a final comma must be added
            // here: "a," gives "a" and an empty item.
            if (p + 1 == n)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}
