#pragma once

// Single-precision values of the servers, kept in the row store's doubles.
namespace DbSingle {

// The double a single is kept as: the one its fewest digits read as, so that what goes back to
// a server (a key, a parameter, an INSERT script) carries those digits and not the noise of
// the widened single. The digits never lie past the largest single (MariaDB and Firebird
// refuse them as out of range) nor so near the boundary between two singles that a parser a
// few bits off would cross it. A server reading the double's shortest text and storing it as
// a single gets Value back. Readers take the single back (float) and show its own digits
// (SingleGeneralText). Not-finite values stay as they are.
double AsDouble(float Value);

} // namespace DbSingle
