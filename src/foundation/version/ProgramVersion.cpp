#include "foundation/version/ProgramVersion.h"

// The build may pass the project version in; the constant below must then agree with it (a
// test compares it with the project's CMake version).
#ifndef TAVRIMOOR_VERSION
#define TAVRIMOOR_VERSION "0.1.0"
#endif

#ifndef TAVRIMOOR_RELEASE_DATE
#define TAVRIMOOR_RELEASE_DATE ""
#endif

QString ProgramVersion()
{
    return QStringLiteral(TAVRIMOOR_VERSION);
}

QString ProgramFileVersion()
{
    return ProgramVersion() + QLatin1Char('.') + QString::number(TavrimoorBuildNumber);
}

QString ProgramReleaseDate()
{
    return QStringLiteral(TAVRIMOOR_RELEASE_DATE);
}

QString ProgramContactAddress()
{
    return QStringLiteral("support@tavrimoor.example");
}
