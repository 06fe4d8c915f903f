#pragma once

#include <QString>

// An edited text with the line breaks of the text it was made from. Editors show every line
// break alike; on the way back, the breaks in the unchanged start and end of the text get
// their old form again (CR LF, LF or CR, each as it was), and only breaks in the changed part
// take the editor's break.
class TLineBreakKeeper
{
public:
    // Original: the text the editor was given. EditorText: the editor's text, in which each
    // CR LF, CR and LF is one break. NewBreak: the break for lines the user added or changed.
    static QString Restore(const QString &Original, const QString &EditorText,
                           const QString &NewBreak);
    // The text with each CR LF, CR and LF turned into one LF.
    static QString Normalized(const QString &Text);
};
