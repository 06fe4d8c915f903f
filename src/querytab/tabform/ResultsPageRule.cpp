/*
 * Two stateless choices by page name, one for the page a run ends on and one for stepping through
 * the pages.
 */
#include "ResultsPageRule.h"

namespace ResultsPageRule {

QString PageToShow(const QString &ActivePage, const QString &PageName, bool Force,
                   bool SpoolToTextView)
{
    if (Force)
        return PageName;
    if (ActivePage == QLatin1String("LogPage"))
        return ActivePage;
    // The text page holds the user only while output is spooled to it; without spooling the
    // requested page replaces it.
    if (ActivePage == QLatin1String("TextPage") && SpoolToTextView)
        return ActivePage;
    return PageName;
}

QString NextPage(const QString &ActivePage)
{
    if (ActivePage == QLatin1String("ShowPage"))
        return QStringLiteral("TextPage");
    if (ActivePage == QLatin1String("TextPage"))
        return QStringLiteral("LogPage");
    if (ActivePage == QLatin1String("LogPage"))
        return QStringLiteral("ShowPage");
    return QString();
}

} // namespace ResultsPageRule
