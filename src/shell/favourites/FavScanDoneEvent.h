#pragma once

#include "shell/favourites/FavDir.h"

#include <QEvent>

#include <memory>

// Posted by a finished favourites scan to its receiver; the event owns the scanned tree until
// the receiver takes it (an event never delivered frees it with itself).
class TFavScanDoneEvent : public QEvent
{
public:
    TFavScanDoneEvent(std::unique_ptr<TFavDir> root, quint64 scan)
        : QEvent(EventType()), Root(std::move(root)), Scan(scan)
    {}

    static QEvent::Type EventType();

    std::unique_ptr<TFavDir> Root;
    quint64 Scan; // which scan of the receiver produced it
};
