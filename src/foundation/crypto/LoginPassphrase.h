#pragma once

#include <QString>

// The passphrase that saved-login passwords (and the "-e" command-line password) are
// encrypted under. It is a machine setting, string value "LoginPassphrase" under
// "Software\Korvane\Tavrimoor\Special" of HKEY_LOCAL_MACHINE, so an administrator can give an
// installation its own; without that value (or with an empty one) it is the passphrase every
// earlier version used, so stored passwords stay readable.
QString LoginPassphrase();

// The built-in passphrase used when the machine sets none.
QString DefaultLoginPassphrase();
