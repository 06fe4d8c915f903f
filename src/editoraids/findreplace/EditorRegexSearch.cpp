#include "EditorRegexSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace {

// Generous for any real search, small enough that a runaway pattern ends in well under a
// second on a long line.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;

uint32_t compileOptions(bool matchCase)
{
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!matchCase)
        options |= PCRE2_CASELESS;
    return options;
}

QString errorText(int code)
{
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message_16(code, buffer, 256);
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n) : QString();
}

// Null when the pattern compiles; Message gets the user's text otherwise.
pcre2_code_16 *compile(const QString &pattern, bool matchCase, QString &message)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16 *re = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
                                         PCRE2_SIZE(pattern.size()), compileOptions(matchCase),
                                         &code, &offset, nullptr);
    if (!re)
        message = QStringLiteral("Invalid regular expression at position %1: %2")
                      .arg(qulonglong(offset) + 1)
                      .arg(errorText(code));
    return re;
}

// Whether text[from, to) holds a surrogate without its partner: a byte that is not UTF-8 (see
// KeptBytesUtf8), which the engine would let nothing match.
bool hasLoneSurrogate(QStringView text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        return true;
    }
    return false;
}

// The text with each lone surrogate as U+FFFF, a character no script holds: one unit for one,
// so every position stays.
QString withStrayUnitsAsCharacters(QStringView text)
{
    QString out = text.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar(0xFFFF);
    }
    return out;
}

} // namespace

TEditorRegexSearch::TEditorRegexSearch()
{
    FContext = pcre2_match_context_create_16(nullptr);
    pcre2_set_match_limit_16(FContext, kMatchLimit);
    pcre2_set_heap_limit_16(FContext, kHeapLimitKiB);
    FJitStack = pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr);
    if (FJitStack)
        pcre2_jit_stack_assign_16(FContext, nullptr, FJitStack);
}

TEditorRegexSearch::~TEditorRegexSearch()
{
    release();
    pcre2_jit_stack_free_16(FJitStack);
    pcre2_match_context_free_16(FContext);
}

const QString &TEditorRegexSearch::TooComplexMessage()
{
    static const QString message =
        QStringLiteral("The regular expression is too complex for this text.");
    return message;
}

void TEditorRegexSearch::release()
{
    pcre2_match_data_free_16(FMatchData);
    pcre2_code_free_16(FCode);
    FMatchData = nullptr;
    FCode = nullptr;
}

void TEditorRegexSearch::PatternChanged()
{
    release();
}

void TEditorRegexSearch::Prepare()
{
    if (FCode)
        return;
    QString message;
    FCode = compile(Pattern(), MatchCase(), message);
    if (!FCode)
        throw ESearchError(message);
    // JIT is a speed-up only: the interpreter runs when it is not available.
    pcre2_jit_compile_16(FCode, PCRE2_JIT_COMPLETE);
    FMatchData = pcre2_match_data_create_from_pattern_16(FCode, nullptr);
}

QString TEditorRegexSearch::CompileError(const QString &pattern, bool matchCase)
{
    QString message;
    pcre2_code_free_16(compile(pattern, matchCase, message));
    return message;
}

QString TEditorRegexSearch::Escape(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A backslash before any ASCII character that is not a letter or digit is literal.
        if (u < 0x80 && !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                          (u >= u'0' && u <= u'9') || u == u'_')) {
            if (u < 0x20 || u == 0x7F) {
                out += QStringLiteral("\\x{%1}").arg(int(u), 0, 16);
                continue;
            }
            out += u'\\';
        }
        out += c;
    }
    return out;
}

int TEditorRegexSearch::match(QStringView text, int from, unsigned options, const QString *whole)
{
    Prepare();
    const int rc = run(text, from, options);
    // Only the part the engine looked at can hold a unit that kept a match away.
    const qsizetype end =
        rc >= 0 ? qsizetype(pcre2_get_ovector_pointer_16(FMatchData)[1]) : text.size();
    if (!hasLoneSurrogate(text, std::max(from - 1, 0), end))
        return rc;
    if (!whole)
        return run(withStrayUnitsAsCharacters(text), from, options);
    if (!FStrayWhole.isSharedWith(*whole) || FStrayWhole.size() != whole->size()) {
        FStrayWhole = *whole;
        FStrayMapped = withStrayUnitsAsCharacters(*whole);
    }
    return run(FStrayMapped, from, options);
}

int TEditorRegexSearch::run(QStringView text, int from, unsigned options)
{
    const int rc =
        pcre2_match_16(FCode, reinterpret_cast<PCRE2_SPTR16>(text.utf16()), PCRE2_SIZE(text.size()),
                       PCRE2_SIZE(from), options, FMatchData, FContext);
    switch (rc) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_NOMEMORY:
        throw ESearchError(TooComplexMessage());
    default:
        break;
    }
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH && rc != PCRE2_ERROR_PARTIAL)
        throw ESearchError(errorText(rc));
    return rc;
}

bool TEditorRegexSearch::FindRaw(QStringView line, int from, TSearchHit &hit)
{
    if (from > line.size())
        return false;
    // An empty match is never a result: the engine looks for a non-empty one instead.
    if (match(line, from, PCRE2_NOTEMPTY) < 0)
        return false;
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer_16(FMatchData);
    hit = {int(ovector[0]), int(ovector[1] - ovector[0])};
    return true;
}

bool TEditorRegexSearch::MatchesWhole(QStringView text)
{
    return match(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED) >= 0;
}

bool TEditorRegexSearch::FindInText(const QString &text, int from, bool notAtLineStart,
                                    bool notAtLineEnd, TSearchHit &hit)
{
    if (from > text.size())
        return false;
    const unsigned options =
        (notAtLineStart ? PCRE2_NOTBOL : 0u) | (notAtLineEnd ? PCRE2_NOTEOL : 0u);
    if (match(text, from, options, &text) < 0)
        return false;
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer_16(FMatchData);
    hit = {int(ovector[0]), int(ovector[1] - ovector[0])};
    return true;
}
