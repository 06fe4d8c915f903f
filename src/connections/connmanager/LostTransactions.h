#pragma once

#include <QtGlobal>

// How many times a lost connection took an open transaction with it in this process (any
// thread). Work that must not go on in a new session compares it before and after each step.
quint64 LostTransactionCount();
// Called where the loss is noticed, before any reconnect.
void NoteLostTransaction();
