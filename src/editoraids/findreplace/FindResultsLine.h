#pragma once

#include <QString>

// Where a search reports "Found.", "Wrapped and found." and the like. A search given none, or one
// that is not usable at the moment (its window hidden), shows only "Not found." in a message box.
class IFindResultsLine
{
public:
    virtual ~IFindResultsLine() = default;
    virtual bool ResultsLineUsable() const = 0;
    virtual void SetResultsText(const QString &text) = 0;
};
