#pragma once

#include "EditorSearchEngine.h"

// Plain text search. Without Match case, characters compare by their upper case one by one
// (never through a whole-string case change, which can change lengths and so positions).
class TEditorPlainSearch : public TEditorSearchEngine
{
public:
    void Prepare() override;

protected:
    bool FindRaw(QStringView line, int from, TSearchHit &hit) override;
    void PatternChanged() override;

private:
    QString FFolded; // the pattern in upper case, character by character
};
