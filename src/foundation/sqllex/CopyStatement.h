#pragma once

#include "SqlLiteralRules.h"

#include <QChar>

// Which client stream a COPY statement uses: COPY ... FROM STDIN reads the data lines that
// follow it in the script, COPY ... TO STDOUT writes its lines as a query's rows.
enum class TCopyStream
{
    None, // no COPY, or one with a file or program of the server's
    FromStdin,
    ToStdout
};

// The statement from P to Stop (comments, literals and quoted names read by Rules).
TCopyStream CopyStreamOf(const QChar *P, const QChar *Stop, const TSqlLiteralRules &Rules);
