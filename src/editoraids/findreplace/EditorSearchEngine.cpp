/*
 * Turns an engine's raw hits on one line into the matches that count. SetPattern and SetOptions
 * call PatternChanged only when what the derived engine matches has changed. FindNext then asks
 * FindRaw again and again, dropping empty hits and those that break the whole-word rule, and
 * FindAll repeats FindNext along the line.
 */
#include "EditorSearchEngine.h"

namespace {

bool isWordChar(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// The code point that ends just before Index (a whole surrogate pair when there is one).
char32_t codePointBefore(QStringView line, int index)
{
    const char16_t low = line[index - 1].unicode();
    if (QChar::isLowSurrogate(low) && index >= 2 && line[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(line[index - 2].unicode(), low);
    return low;
}

char32_t codePointAt(QStringView line, int index)
{
    const char16_t high = line[index].unicode();
    if (QChar::isHighSurrogate(high) && index + 1 < line.size() && line[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, line[index + 1].unicode());
    return high;
}

} // namespace

void TEditorSearchEngine::SetPattern(const QString &pattern)
{
    if (pattern == FPattern)
        return;
    FPattern = pattern;
    PatternChanged();
}

void TEditorSearchEngine::SetOptions(bool matchCase, bool wholeWord)
{
    // Whole word is tested on the finished hit in FindNext, so changing it needs no
    // PatternChanged.
    FWholeWord = wholeWord;
    if (matchCase == FMatchCase)
        return;
    FMatchCase = matchCase;
    PatternChanged();
}

bool TEditorSearchEngine::IsWordBoundaryMatch(QStringView line, int start, int length)
{
    if (start > 0 && isWordChar(codePointBefore(line, start)))
        return false;
    const int end = start + length;
    return !(end < line.size() && isWordChar(codePointAt(line, end)));
}

bool TEditorSearchEngine::FindNext(QStringView line, int from, TSearchHit &hit)
{
    while (from <= line.size() && FindRaw(line, from, hit)) {
        if (hit.Length > 0 && (!FWholeWord || IsWordBoundaryMatch(line, hit.Start, hit.Length)))
            return true;
        // A match that is not a whole word may still hide one starting inside it.
        from = hit.Start + 1;
        // A start between the two halves of a surrogate pair would split one character, so the low
        // half is skipped too.
        if (from < line.size() && line[from].isLowSurrogate() && line[from - 1].isHighSurrogate())
            ++from;
    }
    return false;
}

void TEditorSearchEngine::FindAll(QStringView line, std::vector<TSearchHit> &hits)
{
    hits.clear();
    TSearchHit hit;
    int from = 0;
    while (FindNext(line, from, hit)) {
        hits.push_back(hit);
        // Going on after the match keeps hits from overlapping, and because FindNext rejects empty
        // ones, from grows each time and the loop ends.
        from = hit.Start + hit.Length;
    }
}
