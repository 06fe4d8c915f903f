#pragma once

#include "DbLibrary.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

// Loading a client library's table of functions once per library file for the whole process.
namespace DbApiLoader {

// The table TApi (holding its TDbLibrary as Library) for file: on the first request the library
// is loaded and bind(TApi &, TDbLibrary &) resolves its functions; later requests share that
// table. A load that throws is not kept. Each backend calls this from one place, so each has
// its own cache.
template <class TApi, class Bind> std::shared_ptr<TApi> LoadOnce(const QString &file, Bind bind)
{
    static QMutex mutex;
    static QMap<QString, std::shared_ptr<TApi>> loaded;
    QMutexLocker lock(&mutex);
    if (auto it = loaded.find(file); it != loaded.end())
        return *it;
    auto api = std::make_shared<TApi>();
    api->Library.Load(file);
    bind(*api, api->Library);
    loaded.insert(file, api);
    return api;
}

} // namespace DbApiLoader
