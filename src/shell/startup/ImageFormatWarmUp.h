#pragma once

#include <thread>

// Loads Qt's image format plugins on a thread of their own while the main thread builds the
// window. The first icon read from a file asks every installed plugin whether it reads the
// format before Qt's own PNG reader is tried, so the first menu bar or toolbar would otherwise
// wait for all of them (and their libraries) to load. Plugins that are loaded are shared by
// every thread; the main thread only waits when it reaches its first icon before this ends.
class TImageFormatWarmUp
{
public:
    TImageFormatWarmUp(); // needs the application object
    ~TImageFormatWarmUp();

    TImageFormatWarmUp(const TImageFormatWarmUp &) = delete;
    TImageFormatWarmUp &operator=(const TImageFormatWarmUp &) = delete;

    // Reads a small PNG the way an icon file is read; true when it was read. For tests.
    static bool ReadSamplePng();

private:
    std::thread FThread;
};
