#pragma once

#include <QString>

// What a query tab does when its file may be read-only, by the option "ReadOnlyFileHandling".
struct TReadOnlyCheck
{
    bool Result = false; // the tab counts as read-only
    bool MakeEditorReadOnly = false;
    bool ShowMessage = false; // "This file is marked as read-only. ..."
};

TReadOnlyCheck CheckReadOnlyFile(bool EditorReadOnly, bool FileReadOnly,
                                 const QString &ReadOnlyFileHandling);

inline constexpr const char *ReadOnlyFileMessage =
    "This file is marked as read-only.  You will not be able to save it to the same filename.";
