/*
 * Holds at most one caret move and makes it when a timer fires, on Flush or at the run's end.
 * BeginRun must come first, as nothing is moved without an editor. While the editor is not seen no
 * timer starts, so a move waits for one of the other two.
 */
#include "RunCaretFollower.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/UnattendedDialogProvider.h"

#include <algorithm>

TRunCaretFollower::TRunCaretFollower(QObject *parent) : QObject(parent)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TRunCaretFollower::Flush);
}

bool TRunCaretFollower::EditorIsSeen() const
{
    return FEditor && FEditor->isVisible() && TUnattendedDialogProvider::DisplayIsVisible();
}

void TRunCaretFollower::BeginRun(SqlEditor &Editor, bool ProgramEndsAfter)
{
    Drop();
    FEditor = &Editor;
    if (ProgramEndsAfter && !FPaintingOff && !EditorIsSeen() && Editor.updatesEnabled()) {
        Editor.setUpdatesEnabled(false);
        FPaintingOff = true;
    }
}

void TRunCaretFollower::EndRun(bool ProgramEnds, bool KeepCaret)
{
    if (!FEditor)
        return;
    if (!KeepCaret || (ProgramEnds && !EditorIsSeen()))
        Drop();
    else
        Flush();
    // When the program ends, painting stays off until ResumePainting is called.
    if (!ProgramEnds)
        ResumePainting();
}

void TRunCaretFollower::ResumePainting()
{
    if (FPaintingOff && FEditor)
        FEditor->setUpdatesEnabled(true);
    FPaintingOff = false;
}

void TRunCaretFollower::MoveTo(int CharIndex)
{
    FPending = true;
    FCharIndex = CharIndex;
    // A running timer is not restarted, or quick statements would put the move off for ever; it
    // finds the newest index when it fires.
    if (!FTimer.isActive() && EditorIsSeen())
        FTimer.start(FPauseMs);
}

void TRunCaretFollower::Flush()
{
    FTimer.stop();
    if (!FPending || !FEditor)
        return;
    FPending = false;
    QElapsedTimer cost;
    cost.start();
    Apply();
    if (EditorIsSeen()) {
        // Painted here, so that the pause covers what the move cost on screen.
        FEditor->viewport()->repaint();
        // A move of 60 ms gives a pause of 240 ms; one of 10 ms gives the minimum, 100.
        FPauseMs = int(std::max<qint64>(kMinPauseMs, cost.elapsed() * kCostFactor));
    }
}

void TRunCaretFollower::Drop()
{
    FTimer.stop();
    FPending = false;
}

void TRunCaretFollower::Apply()
{
    if (FCharIndex >= 0)
        FEditor->SetCaretXY(FEditor->CharIndexToRowCol(FCharIndex));
    EnsureCaretVisible(*FEditor);
}
