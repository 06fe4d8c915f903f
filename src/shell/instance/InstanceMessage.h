#pragma once

#include "InstanceHandOver.h"

#include <QByteArray>

// The bytes of a hand-over on the local socket: a four-byte mark, a version, the working
// folder and the arguments, each text as a 32-bit big-endian byte count and UTF-8. The answer
// is one byte: 1 handled, 0 not handled.
namespace InstanceMessage {

// Upper bound of a whole request; anything longer is refused unread.
inline constexpr qsizetype MaxRequestBytes = 1024 * 1024;
inline constexpr char ReplyHandled = 1;
inline constexpr char ReplyNotHandled = 0;

enum TDecodeState
{
    dsIncomplete, // more bytes are needed
    dsComplete,
    dsInvalid // not a hand-over of this program, or damaged
};

QByteArray Encode(const TInstanceHandOver &handOver);
TDecodeState Decode(const QByteArray &data, TInstanceHandOver &handOver);

} // namespace InstanceMessage
