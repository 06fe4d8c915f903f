#pragma once

// Sets the desktop's time zone (TZ) for a test and gives the one before it back at the end.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class TDesktopZone
{
public:
    explicit TDesktopZone(const char *Zone) : FBefore(qgetenv("TZ"))
    {
        qputenv("TZ", Zone);
        tzset();
    }
    ~TDesktopZone()
    {
        if (FBefore.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", FBefore);
        tzset();
    }
    TDesktopZone(const TDesktopZone &) = delete;
    TDesktopZone &operator=(const TDesktopZone &) = delete;

private:
    QByteArray FBefore;
};
