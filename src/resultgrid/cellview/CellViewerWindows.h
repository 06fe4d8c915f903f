#pragma once

#include <QPointer>

class QWidget;
class TPicViewForm;
class TTextEditorForm;
class TTextViewForm;

// The process's one image viewer, text viewer and text editor. The viewers are created on first
// use with the owner given (the main window) and live as long as it does; the text editor
// belongs to the query tab that opened it. Each pointer turns null when its window is gone.
class TCellViewerWindows
{
public:
    // The viewer, created with Owner when there is none and Create is true.
    static TPicViewForm *PicViewer(QWidget *Owner, bool Create);
    static TTextViewForm *TextViewer(QWidget *Owner, bool Create);
    static QPointer<TTextEditorForm> &TextEditor();
};
