/*
 * Each window is held in a function-local static QPointer, which Qt clears when the window is
 * destroyed, so a later call with Create builds a new one.
 */
#include "resultgrid/cellview/CellViewerWindows.h"

#include "resultgrid/cellview/PicViewForm.h"
#include "resultgrid/cellview/TextEditorForm.h"
#include "resultgrid/cellview/TextViewForm.h"

namespace {

QPointer<TPicViewForm> &PicPointer()
{
    static QPointer<TPicViewForm> window;
    return window;
}

QPointer<TTextViewForm> &TextPointer()
{
    static QPointer<TTextViewForm> window;
    return window;
}

} // namespace

TPicViewForm *TCellViewerWindows::PicViewer(QWidget *Owner, bool Create)
{
    QPointer<TPicViewForm> &window = PicPointer();
    // Owner counts only here: an existing window is returned whatever Owner is passed, and without
    // Create the result may be null.
    if (!window && Create)
        window = new TPicViewForm(Owner);
    return window;
}

TTextViewForm *TCellViewerWindows::TextViewer(QWidget *Owner, bool Create)
{
    QPointer<TTextViewForm> &window = TextPointer();
    if (!window && Create)
        window = new TTextViewForm(Owner);
    return window;
}

// Returned by reference so that a caller can store its window; nothing is created here.
QPointer<TTextEditorForm> &TCellViewerWindows::TextEditor()
{
    static QPointer<TTextEditorForm> window;
    return window;
}
