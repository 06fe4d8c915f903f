#pragma once

#include "InstanceHandOver.h"

#include <QByteArray>

// The bytes of a hand-over on the local socket: a four-byte mark, a version, the working
// folder and the arguments, each text as a 32-bit big-endian byte count and UTF-8.
//
// Exactly one of the two copies acts on a hand-over, so the exchange has three steps: the
// running copy answers Taken as soon as it has read the request; the later copy, when Taken
// came in time, sends Confirm and from then on waits for the final answer (1 handled, 0 not
// handled) as long as the connection lives. A later copy that gave up before Taken closes
// without Confirm, and the running copy then drops the request.
namespace InstanceMessage {

// Upper bound of a whole request; anything longer is refused unread.
inline constexpr qsizetype MaxRequestBytes = 1024 * 1024;
inline constexpr char ReplyHandled = 1;
inline constexpr char ReplyNotHandled = 0;
inline constexpr char ReplyTaken = 2;
inline constexpr char Confirm = 1;

enum TDecodeState
{
    dsIncomplete, // more bytes are needed
    dsComplete,
    dsInvalid // not a hand-over of this program, or damaged
};

QByteArray Encode(const TInstanceHandOver &handOver);
TDecodeState Decode(const QByteArray &data, TInstanceHandOver &handOver);

} // namespace InstanceMessage
