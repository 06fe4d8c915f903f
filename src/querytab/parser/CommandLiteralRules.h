#pragma once

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QStringView>

// The literal rules a script statement's text is read by, from its first word on. A VARIABLE
// command is the program's own: a backslash in its quoted value is an ordinary character on
// every login, whether the server's literals escape with one (MariaDB) or not.
TSqlLiteralRules CommandLiteralRules(QStringView Statement, const TSqlLiteralRules &Rules);
