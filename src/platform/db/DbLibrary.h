#pragma once

#include <QString>

// A client library opened with dlopen; symbols are looked up by name. Never linked at build
// time, so a missing library is an error at run time, not a failed program start.
class TDbLibrary
{
public:
    TDbLibrary() = default;
    ~TDbLibrary();
    TDbLibrary(const TDbLibrary &) = delete;
    TDbLibrary &operator=(const TDbLibrary &) = delete;

    // Opens the file (a bare name is searched like the system loader does); throws
    // EDbDriverLoadError naming the file and giving the loader's reason.
    void Load(const QString &file);
    bool IsLoaded() const { return m_handle != nullptr; }
    const QString &File() const { return m_file; }
    // Full path of the loaded file, as the loader resolved it.
    QString ResolvedPath() const;
    // The symbol, or nullptr when absent.
    void *Find(const char *name) const;
    // The symbol; throws EDbDriverLoadError when absent.
    void *Require(const char *name) const;

    template <typename T> void Bind(T &fn, const char *name) const
    {
        fn = reinterpret_cast<T>(Require(name));
    }
    template <typename T> void BindOptional(T &fn, const char *name) const
    {
        fn = reinterpret_cast<T>(Find(name));
    }

private:
    void *m_handle = nullptr;
    QString m_file;
};
