#pragma once

#include "EditorTypes.h"

#include <QList>
#include <Qt>

// The editor's table of keys and the commands they run. Keys not in the table are left to the
// window (its actions) or, for printable characters, typed.
class TEditorKeystrokes
{
public:
    struct Entry
    {
        TEditorCommand Command;
        int Key;
        Qt::KeyboardModifiers Shift;
    };

    void Clear() { m_entries.clear(); }
    void Add(TEditorCommand command, int key, Qt::KeyboardModifiers shift);
    // The command of a key with its modifiers (Shift, Ctrl, Alt only); ecNone when none.
    TEditorCommand FindKey(int key, Qt::KeyboardModifiers shift) const;
    const QList<Entry> &Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }

    // The query editor's table: caret movement, selection, scrolling, deleting, undo, line
    // break, tab and the bookmark keys. Everything else is left to the window's actions.
    void AddQueryEditorKeys();

private:
    QList<Entry> m_entries;
};
