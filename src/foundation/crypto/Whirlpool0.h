#pragma once

#include <QByteArray>

// The first published version of the Whirlpool hash (2000): the randomly generated S-box and
// the diffusion row cir(1, 1, 3, 1, 5, 8, 9, 5). Older stored passwords were keyed through it,
// so it must stay bit for bit as it was; it differs from today's Whirlpool.
// Returns the 64-byte digest of data.
QByteArray Whirlpool0Digest(const QByteArray &data);
