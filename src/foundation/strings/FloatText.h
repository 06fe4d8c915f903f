#pragma once

#include <QString>

// Texts of floating-point values in the C notation ("." as the point) that other programs read
// back as the same value.
namespace FloatText {

// The fewest digits that read back as exactly Value.
QString Shortest(double Value);

// The text every reader of a double gets (DoubleGeneralText): the fewest digits that read back
// as exactly Value, in the clients' layout.
QString ShortestGeneral(double Value);

// A finite single-precision value in the fewest digits that a server, reading them as a double
// and storing that as a single, turns back into Value: never past the largest single (servers
// refuse that as out of range) and not so near the boundary between two singles that a parser
// off by a few bits in a double's last place would cross it.
QString Single(float Value);

} // namespace FloatText
