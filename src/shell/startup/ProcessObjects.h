#pragma once

#include <memory>

class TNamedMutex;

// The objects that exist once per process, created before the main window in start-up order
// and released in reverse order when this object goes away. Most of them are reached through
// their own accessors; this class only fixes when they come into being.
class TProcessObjects
{
public:
    TProcessObjects();
    ~TProcessObjects();

    TProcessObjects(const TProcessObjects &) = delete;
    TProcessObjects &operator=(const TProcessObjects &) = delete;

private:
    // Marks for other copies that the program runs; never waited on.
    std::unique_ptr<TNamedMutex> FRunningMutex;
};
