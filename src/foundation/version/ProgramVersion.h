#pragma once

#include <QString>

// The program's own version: major.minor.release from the build's project version, and a build
// number kept here and raised with every delivered build.
constexpr int TavrimoorBuildNumber = 1;

QString ProgramVersion();     // "0.1.0"
QString ProgramFileVersion(); // "0.1.0.1": the version and the build number
QString ProgramReleaseDate(); // empty while no release date is recorded
// The project's own address for reports of faults the program cannot explain.
QString ProgramContactAddress();
