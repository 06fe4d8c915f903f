#pragma once

#include "EditorSearchEngine.h"

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;
struct pcre2_real_match_context_16;
struct pcre2_real_jit_stack_16;

// Regular-expression search through PCRE2 on UTF-16 text. The pattern is compiled once per
// pattern and case choice (with JIT when available). A lone surrogate in the text (a byte
// that is not UTF-8) is one character, as "." and "[^x]" see it. Match, heap and JIT stack
// limits keep a pathological pattern from hanging the program: hitting one raises ESearchError.
class TEditorRegexSearch : public TEditorSearchEngine
{
public:
    TEditorRegexSearch();
    ~TEditorRegexSearch() override;
    TEditorRegexSearch(const TEditorRegexSearch &) = delete;
    TEditorRegexSearch &operator=(const TEditorRegexSearch &) = delete;

    void Prepare() override;
    // True when the pattern matches the whole of Text (anchored at both ends).
    bool MatchesWhole(QStringView text);
    // The first match at or after From in a text of several lines, an empty one included.
    // NotAtLineStart / NotAtLineEnd: the text's start / end is no line's start / end.
    bool FindInText(const QString &text, int from, bool notAtLineStart, bool notAtLineEnd,
                    TSearchHit &hit);
    // Every character that means something to the engine escaped, so Text matches itself.
    static QString Escape(const QString &text);
    // The message for an invalid pattern (empty when it compiles), without keeping it.
    static QString CompileError(const QString &pattern, bool matchCase);

    static const QString &TooComplexMessage();

protected:
    bool FindRaw(QStringView line, int from, TSearchHit &hit) override;
    void PatternChanged() override;

private:
    // Whole: the QString Text is, when the caller searches it again and again (its copy with
    // stray units as characters is then made once).
    int match(QStringView text, int from, unsigned options, const QString *whole = nullptr);
    int run(QStringView text, int from, unsigned options);
    void release();

    pcre2_real_code_16 *FCode = nullptr;
    pcre2_real_match_data_16 *FMatchData = nullptr;
    pcre2_real_match_context_16 *FContext = nullptr;
    pcre2_real_jit_stack_16 *FJitStack = nullptr;
    QString FStrayWhole; // the text FStrayMapped was made from, held so it cannot be reused
    QString FStrayMapped;
};
