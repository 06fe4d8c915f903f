#pragma once

#include <QString>

// Which result page a query tab shows: "ShowPage" (grid), "TextPage" or "LogPage".
namespace ResultsPageRule {

// The page to make active when PageName is asked for. With Force it is PageName. Without (the
// end of a run) a user reading the log, or the text page while spooling to it, stays there.
QString PageToShow(const QString &ActivePage, const QString &PageName, bool Force,
                   bool SpoolToTextView);
// The page after ActivePage in the cycle grid, text, log; empty for any other name.
QString NextPage(const QString &ActivePage);

} // namespace ResultsPageRule
