#pragma once

#include <QDeadlineTimer>

// Takes an exclusive flock on the open file of fd, waiting until the deadline, in the order
// the waiters of all processes asked for it. Polling with LOCK_NB let a copy that had just
// released the lock take it again before the others woke up, so with many writers some waited
// past their deadline; here each waiter draws a ticket kept in the file (bytes 8 to 15) and
// blocks on a byte-range lock of the waiter before it, which the kernel also drops when that
// process dies. The flock alone keeps holders apart: when the queue cannot be used (a file
// opened read-only, a file system without such locks) only the order is lost.
//
// The blocking part runs on a helper thread so that the deadline holds; a helper whose caller
// gave up releases whatever it still obtains. fd must stay open while the lock is held;
// release with flock(fd, LOCK_UN) or by closing fd. Returns false on timeout or error (errno
// is not meaningful).
bool LockFileInTurn(int fd, QDeadlineTimer deadline);
