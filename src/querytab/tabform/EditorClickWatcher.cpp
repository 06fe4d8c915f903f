/*
 * Runs a callback on mouse presses of the watched object, which also owns the filter, and lets the
 * event go on.
 */
#include "EditorClickWatcher.h"

#include <QEvent>

TEditorClickWatcher::TEditorClickWatcher(QObject *Watched, std::function<void()> OnClick)
    : QObject(Watched), FOnClick(std::move(OnClick))
{
    Watched->installEventFilter(this);
}

bool TEditorClickWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && FOnClick)
        FOnClick();
    return QObject::eventFilter(watched, event);
}
