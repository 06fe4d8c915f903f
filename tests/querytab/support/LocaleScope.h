#pragma once

#include "resultgrid/gridmgr/FormatSettings.h"

#include <QLocale>

// Sets the default locale and the format settings that follow from it for a test's scope.
struct TLocaleScope
{
    explicit TLocaleScope(const QLocale &l) : saved(QLocale()), formats(TFormatSettings::Current())
    {
        QLocale::setDefault(l);
        TFormatSettings::SetCurrent(TFormatSettings::FromLocale(l));
    }
    ~TLocaleScope()
    {
        QLocale::setDefault(saved);
        TFormatSettings::SetCurrent(formats);
    }
    QLocale saved;
    TFormatSettings formats;
};
