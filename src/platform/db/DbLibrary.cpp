#include "DbLibrary.h"

#include "DbError.h"

#include <dlfcn.h>
#include <link.h>

TDbLibrary::~TDbLibrary()
{
    // Client libraries start threads and register handlers of their own; unloading them while
    // the process runs is not safe, so the handle stays open.
}

void TDbLibrary::Load(const QString &file)
{
    m_file = file;
    dlerror();
    m_handle = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        throw EDbDriverLoadError(
            QStringLiteral("Could not load the client library \"%1\": %2")
                .arg(file, QString::fromLocal8Bit(why ? why : "unknown error")));
    }
}

QString TDbLibrary::ResolvedPath() const
{
    if (!m_handle)
        return QString();
    link_map *map = nullptr;
    if (dlinfo(m_handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        return QString::fromLocal8Bit(map->l_name);
    return m_file;
}

void *TDbLibrary::Find(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void *TDbLibrary::Require(const char *name) const
{
    void *p = Find(name);
    if (!p)
        throw EDbDriverLoadError(QStringLiteral("The client library \"%1\" lacks the function %2.")
                                     .arg(m_file, QString::fromLatin1(name)));
    return p;
}
