#pragma once

#include <QString>

// The text of a double wherever a person or another program reads it (grid, copies, viewers,
// files): the fewest digits that read back as exactly Value, laid out as printf's %g lays them
// out and as the servers' clients show doubles: without an exponent from 0.0001 up to 15 digits
// before the point ("0.30000000000000004", "123456789012345", "-0"), else with one of at least
// two digits ("1e+22", "1.2345678901234568e+17", "5e-324"). What has no digits takes the words
// of the servers that hold it: "NaN", "Infinity", "-Infinity" (a server with words of its own
// hands its text over with the value).
QString DoubleGeneralText(double Value);

// The text of a single-precision value (a PostgreSQL real, a FLOAT of the other servers)
// wherever it is read: the fewest digits that read back as exactly that single, laid out as
// printf's %g lays out a single's six digits and as the servers' clients show singles:
// "0.1", "123456", "1.6777216e+07", "3.4028235e+38", "1.1754944e-38".
QString SingleGeneralText(float Value);
