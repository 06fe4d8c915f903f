#pragma once

#include "output/export/ExportOptions.h"

#include <QString>

// EXPORT type [options] [arguments] read into export options. Keywords and NONE are
// recognised in any letter case; a relative file name is made absolute against CurrentDir.
// The encoding is the one SET ENCODING named (EncodingName), else UTF-8 (ANSI for CSV).
// Raises EScriptError for a missing or unknown type.
void ParseExportCommand(const QString &Statement, const QString &EncodingName,
                        const QString &CurrentDir, TExportOptions &Options);
