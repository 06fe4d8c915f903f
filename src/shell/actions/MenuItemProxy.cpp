/*
 * Mirrors a source action one way, from source to proxy, while a click on the proxy goes back to
 * the source as a trigger.
 */
#include "shell/actions/MenuItemProxy.h"

TMenuItemProxy::TMenuItemProxy(QAction *source, const QString &caption, QObject *parent)
    : QAction(caption, parent), FSource(source)
{
    setObjectName(source->objectName() + QStringLiteral("MenuItem"));
    setCheckable(source->isCheckable());
    Follow();
    connect(source, &QAction::changed, this, &TMenuItemProxy::Follow);
    connect(source, &QAction::toggled, this, &TMenuItemProxy::Follow);
    connect(this, &QAction::triggered, this, [this] {
        if (FSource)
            FSource->trigger();
        Follow(); // a toggle flipped its own mark before running the action
    });
}

void TMenuItemProxy::Follow()
{
    // Once the source is destroyed the QPointer reads null, and the item keeps the state it last
    // copied.
    if (!FSource)
        return;
    setEnabled(FSource->isEnabled());
    setVisible(FSource->isVisible());
    setChecked(FSource->isChecked());
    setToolTip(FSource->toolTip());
    setStatusTip(FSource->statusTip());
}
