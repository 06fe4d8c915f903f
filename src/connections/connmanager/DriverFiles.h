#pragma once

#include <QString>

// Word size of a shared library judged from its ELF header: 32, 64, or 0 when the file cannot
// be read or is not an ELF file.
int LibraryBitness(const QString &FileName);

// Of the files listed in AFiles (separated by ADelimiter, blanks trimmed, empty entries
// skipped), the first that is not a 32-bit library; a file that cannot be read counts as
// usable (the loader reports it). Empty when there is none.
QString PickDLLForBitness(const QString &AFiles, const QString &ADelimiter);
