#pragma once

#include <QAction>
#include <QPointer>

// A menu item with a caption of its own that stands for an action: it runs the action and
// follows its enabled, visible and checked state and its hints.
class TMenuItemProxy : public QAction
{
    Q_OBJECT

public:
    TMenuItemProxy(QAction *source, const QString &caption, QObject *parent);

    QAction *Source() const { return FSource; }

private:
    void Follow();

    QPointer<QAction> FSource;
};
