#pragma once

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// Another running copy that changes the user's registry file while the test's own change waits
// for it: it takes the file's lock, holds it for HoldMs (the change reads, then waits), then
// writes the file with Edit applied, a temporary file renamed over the old one. Construction
// returns once the lock is held; Wait() returns once the edit is written.
class RegistryEditedElsewhere
{
public:
    RegistryEditedElsewhere(std::function<void(QByteArray &)> edit, int holdMs)
        : m_thread([this, edit = std::move(edit), holdMs] {
              const QString file = TRegistry::HiveFileName(HKEY_CURRENT_USER);
              const int fd = ::open(QFile::encodeName(file + ".lock").constData(), O_RDWR);
              ::flock(fd, LOCK_EX);
              m_held = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              QFile in(file);
              in.open(QIODevice::ReadOnly);
              QByteArray text = in.readAll();
              in.close();
              edit(text);
              QFile out(file + ".b");
              out.open(QIODevice::WriteOnly);
              out.write(text);
              out.close();
              ::rename(QFile::encodeName(file + ".b").constData(),
                       QFile::encodeName(file).constData());
              ::close(fd);
          })
    {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~RegistryEditedElsewhere() { Wait(); }
    RegistryEditedElsewhere(const RegistryEditedElsewhere &) = delete;
    RegistryEditedElsewhere &operator=(const RegistryEditedElsewhere &) = delete;

    void Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_held{false};
    std::thread m_thread; // last, so that the flag exists before it starts
};
