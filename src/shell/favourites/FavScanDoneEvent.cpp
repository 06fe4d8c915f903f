/*
 * Registers the event type with Qt once, on the first call.
 */
#include "shell/favourites/FavScanDoneEvent.h"

QEvent::Type TFavScanDoneEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
