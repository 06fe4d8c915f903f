#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class SqlEditor;

// Moves a running script's caret on to the statement that runs next. Statements can end every
// few milliseconds, and each move of the caret lays out and paints the lines around it, whose
// cost grows with their length (a dump's INSERT may be one line of megabytes). So the moves
// are gathered: the last one is made after a pause that grows with what the previous one
// cost, so that following the run never takes more than a small share of the main thread;
// and while no person can see the editor (hidden, or a display no one sees) only when the
// caret is needed where the run has got to (an error, the end of the run). Main thread only.
class TRunCaretFollower : public QObject
{
    Q_OBJECT
public:
    explicit TRunCaretFollower(QObject *parent = nullptr);

    // A run starts on the editor given (it outlives the runs). When no person can see the
    // editor and the program ends with the run, the editor does not paint until the run's end:
    // painting lays out every line on screen, however long, and no one would see it.
    void BeginRun(SqlEditor &Editor, bool ProgramEndsAfter);
    // The run has ended: the caret where the run got to (unless no one will see it: the
    // program ends, or the text it pointed into is replaced, KeepCaret false).
    void EndRun(bool ProgramEnds, bool KeepCaret);
    // The program goes on after all (a refused logout): the editor paints again.
    void ResumePainting();
    // The caret is to go to a 0-based offset of the text (negative: it stays where it is) and
    // be made visible. Replaces a move not made yet.
    void MoveTo(int CharIndex);
    // Makes the move not made yet, now.
    void Flush();
    // Forgets the move not made yet (the text it points into was replaced).
    void Drop();
    bool HasPending() const { return FPending; }
    // A person can see the editor: it is shown, on a display someone looks at.
    bool EditorIsSeen() const;

    // The shortest pause between two moves, and how many times a move's own cost the pause
    // is at least, in ms.
    static constexpr int kMinPauseMs = 100;
    static constexpr int kCostFactor = 4;

private:
    void Apply();

    SqlEditor *FEditor = nullptr;
    QTimer FTimer;
    bool FPending = false;
    int FCharIndex = -1;
    int FPauseMs = kMinPauseMs;
    // The run switched the editor's painting off.
    bool FPaintingOff = false;
};
