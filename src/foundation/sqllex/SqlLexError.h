#pragma once

#include "platform/Exception.h"

// Raised by the SQL lexical routines for an unterminated comment, literal or quoted
// identifier; the message is one of the fixed texts of those routines.
TAVRIMOOR_EXCEPTION(ESqlLexError, Exception);
