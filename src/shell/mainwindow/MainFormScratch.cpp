// The scratch window command.
#include "MainForm.h"

#include "shell/scratch/ScratchForm.h"

// Toggles a single scratch window, created on first use and then reused; showing it also calls its
// SetScratchDataSet, unless Ctrl is held down.
void TMainForm::ViewScratchResultsButtonClick()
{
    if (!FScratchForm)
        FScratchForm = new TScratchForm(*this, this);
    if (FScratchForm->isVisible()) {
        FScratchForm->hide();
        return;
    }
    FScratchForm->KeyState = KeyState;
    FScratchForm->show();
    const Qt::KeyboardModifiers keys = KeyState ? KeyState() : Qt::KeyboardModifiers();
    if (!keys.testFlag(Qt::ControlModifier))
        FScratchForm->SetScratchDataSet();
}

TScratchForm *TMainForm::ScratchForm() const
{
    return FScratchForm;
}
