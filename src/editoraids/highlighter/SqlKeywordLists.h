#pragma once

#include "SqlHighlighterTypes.h"

#include <QString>

// The comma lists of words the highlighter knows, by dialect and token kind, exactly as
// stored in the program's keyword resources; empty when a dialect has no list of that kind.
QString GetSqlKeywordList(TSQLDialect dialect, TtkTokenKind kind);

// Names used in the resource file names ("sqlOracle", "tkKey").
QString SqlDialectName(TSQLDialect dialect);
QString SqlTokenKindName(TtkTokenKind kind);
