/*
 * Finds a plain pattern within one line by comparing UTF-16 units. Prepare stores the form to
 * compare with in FFolded, and FindRaw calls it itself when PatternChanged has emptied that copy.
 * FFolded depends on the pattern and on MatchCase, so it has to be emptied when either changes.
 */
#include "EditorPlainSearch.h"

namespace {

// One unit in, one unit out: ß stays ß and does not match SS.
char16_t upper(char16_t c)
{
    return c < 0x80 ? (c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) : QChar::toUpper(c);
}

} // namespace

void TEditorPlainSearch::PatternChanged()
{
    FFolded.clear();
}

void TEditorPlainSearch::Prepare()
{
    FFolded = Pattern();
    if (!MatchCase())
        for (QChar &c : FFolded)
            c = QChar(upper(c.unicode()));
}

bool TEditorPlainSearch::FindRaw(QStringView line, int from, TSearchHit &hit)
{
    if (FFolded.isEmpty() && !Pattern().isEmpty())
        Prepare();
    const int n = int(FFolded.size());
    if (n == 0 || from < 0)
        return false;
    if (MatchCase()) {
        const qsizetype at = line.indexOf(QStringView(FFolded), from, Qt::CaseSensitive);
        if (at < 0)
            return false;
        hit = {int(at), n};
        return true;
    }
    const char16_t *p = reinterpret_cast<const char16_t *>(FFolded.constData());
    const char16_t *s = reinterpret_cast<const char16_t *>(line.data());
    const char16_t first = p[0];
    // The last possible start is the line length less the pattern length: 10 and 3 give 7, so s[i
    // + k] stays inside the line. A pattern longer than the line makes it negative and the loop
    // does not run.
    for (int i = from, last = int(line.size()) - n; i <= last; ++i) {
        if (upper(s[i]) != first)
            continue;
        int k = 1;
        while (k < n && upper(s[i + k]) == p[k])
            ++k;
        if (k == n) {
            hit = {i, n};
            return true;
        }
    }
    return false;
}
