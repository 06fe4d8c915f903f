#pragma once

#include <QObject>

#include <functional>

// Tells of mouse presses on the widget it watches (the editor's viewport).
class TEditorClickWatcher : public QObject
{
public:
    TEditorClickWatcher(QObject *Watched, std::function<void()> OnClick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> FOnClick;
};
