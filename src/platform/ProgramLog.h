#pragma once

#include <QLoggingCategory>

// The program's own log messages ("tavrimoor"), apart from what Qt and its plugins report.
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// From now on Qt's own debug, info and warning messages are dropped (a run no one watches
// would mail them every night); the program's own messages and every critical or fatal one
// still go to the handler that was installed before.
void DropQtNoise();
