#pragma once

#include <QString>

// What the ELF header of a client library file says about loading it into this process.
enum class TLibraryCheck
{
    Usable,      // a 64-bit ELF file of this machine's architecture and byte order
    Unreadable,  // missing, a folder or not readable
    NotElf,      // no ELF magic
    Truncated,   // shorter than an ELF header
    WrongClass,  // a 32-bit (or unknown class) ELF file
    WrongMachine // built for another architecture or byte order
};

// Reads at most the ELF header (never past the file's end); never raises.
TLibraryCheck CheckClientLibrary(const QString &FileName);
// A sentence for the user on why the file cannot be used (empty for Usable).
QString LibraryCheckText(TLibraryCheck Check);

// Word size of a shared library judged from its ELF header: 32, 64, or 0 when the file cannot
// be read or is not an ELF file.
int LibraryBitness(const QString &FileName);

// Of the files listed in AFiles (separated by ADelimiter, blanks trimmed, empty entries
// skipped), the first this process can load: a bare name (no "/") is left to the loader's
// search; a path must pass CheckClientLibrary. Empty when there is none.
QString PickDLLForBitness(const QString &AFiles, const QString &ADelimiter);
