#pragma once

#include <QObject>

#include <functional>

// Runs OnClick when the left mouse button is released over a status pane that is a plain
// label (the records pane asks for the tab's record limit).
class TPaneClickFilter : public QObject
{
public:
    TPaneClickFilter(QWidget &Pane, std::function<void()> OnClick);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> FOnClick;
};
