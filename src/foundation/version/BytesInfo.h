#pragma once

#include <QString>

// Byte counts as people read them, and the memory allocator's totals.

// "1.50 KB", "532 bytes", "11.7 MB": three significant digits, truncated; with `showBytes`
// followed by " (<exact count> bytes)".
QString FormatByteSize(quint64 bytes, bool showBytes);
// Bytes the allocator has handed out and not yet taken back.
quint64 GetMemoryUsed();
// Bytes the allocator holds from the system.
quint64 GetMemoryReserved();
