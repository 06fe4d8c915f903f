#pragma once

#include "platform/Exception.h"

#include <QString>
#include <QStringView>

#include <vector>

// A search that cannot run: an invalid regular expression, or one that hit the match or
// memory limits on the text. The message is shown to the user as it is.
TAVRIMOOR_EXCEPTION(ESearchError, Exception);

// One match on a line: UTF-16 start index and length (never 0).
struct TSearchHit
{
    int Start = 0;
    int Length = 0;
};

// A search engine works on one line at a time. The pattern and options are set once per
// search; Prepare compiles (at most once for the same pattern and options), so a search over
// many lines never compiles per line. A zero-length match never counts.
class TEditorSearchEngine
{
public:
    virtual ~TEditorSearchEngine() = default;

    void SetPattern(const QString &pattern);
    void SetOptions(bool matchCase, bool wholeWord);
    const QString &Pattern() const { return FPattern; }
    bool MatchCase() const { return FMatchCase; }
    bool WholeWord() const { return FWholeWord; }

    // Makes the engine ready for the pattern; raises ESearchError for an invalid pattern.
    virtual void Prepare() = 0;
    // The first match starting at or after From; false when there is none.
    bool FindNext(QStringView line, int from, TSearchHit &hit);
    // Every match of the line, in ascending order, none overlapping.
    void FindAll(QStringView line, std::vector<TSearchHit> &hits);

    // Whole word: neither character next to the match is a letter, a digit or "_".
    static bool IsWordBoundaryMatch(QStringView line, int start, int length);

protected:
    // The first raw match at or after From (whole word not applied yet).
    virtual bool FindRaw(QStringView line, int from, TSearchHit &hit) = 0;
    virtual void PatternChanged() {}

private:
    QString FPattern;
    bool FMatchCase = false;
    bool FWholeWord = false;
};
