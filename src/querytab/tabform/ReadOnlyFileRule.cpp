/*
 * The checks run in order of precedence and the first that applies decides.
 */
#include "ReadOnlyFileRule.h"

TReadOnlyCheck CheckReadOnlyFile(bool EditorReadOnly, bool FileReadOnly,
                                 const QString &ReadOnlyFileHandling)
{
    if (EditorReadOnly)
        return {true, false, false};
    if (!FileReadOnly)
        return {false, false, false};
    if (ReadOnlyFileHandling == QLatin1String("0"))
        return {false, false, false};
    if (ReadOnlyFileHandling == QLatin1String("1"))
        return {true, true, false};
    if (ReadOnlyFileHandling == QLatin1String("2"))
        return {false, false, true};
    // Any other option text, the empty one included: the tab counts as read-only, but the editor
    // is left alone and no message shows.
    return {true, false, false};
}
