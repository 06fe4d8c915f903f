#pragma once

#include "SqlHighlighterTypes.h"

#include <QString>

// A short script showing a dialect's highlighting (lines separated by CR LF; empty for the
// last dialect).
QString SqlSampleSource(TSQLDialect dialect);
