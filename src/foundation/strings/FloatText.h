#pragma once

#include <QString>

// Texts of floating-point values in the C notation ("." as the point) that other programs read
// back as the same value.
namespace FloatText {

// The fewest digits that read back as exactly Value.
QString Shortest(double Value);

// The fewest digits that read back as exactly Value, laid out as printf's %g lays them out (and
// as the servers' clients show doubles): without an exponent from 0.0001 up to 15 digits before
// the point ("0.30000000000000004", "123456789012345", "-0"), else with one of at least two
// digits ("1e+22", "1.2345678901234568e+17", "1e-05").
QString ShortestGeneral(double Value);

// Up to 15 significant digits; the shortest exact digits where those would not read back as a
// finite value of the same sign (the largest doubles round past the largest one, the smallest
// round to zero).
QString Significant15(double Value);

// A finite single-precision value in the fewest digits that a server, reading them as a double
// and storing that as a single, turns back into Value: never past the largest single (servers
// refuse that as out of range) and not so near the boundary between two singles that a parser
// off by a few bits in a double's last place would cross it.
QString Single(float Value);

} // namespace FloatText
