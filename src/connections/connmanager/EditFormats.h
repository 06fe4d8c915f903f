#pragma once

#include <QString>

// The date, time and time-stamp formats values are typed in: as the user set them (the
// program's notation, shown in messages) and as Qt patterns (used to read them). Empty when
// none was set: values are then read in the ISO forms.
struct TEditFormats
{
    QString Date;
    QString Time;
    QString DateTime;
    QString QtDate;
    QString QtTime;
    QString QtDateTime;
};
