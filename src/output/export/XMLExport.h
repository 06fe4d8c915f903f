#pragma once

#include "BaseExport.h"

// A row set with one line per row and one element per column, always well-formed.
class TXMLExport : public TFileExport
{
public:
    void Execute(const QString &Filename, const QString &RowSetName);

    // The element name for a heading: blanks and every other character a name cannot hold
    // become "_", and a name that cannot start as it does gets a leading "_".
    static QString ElementName(const QString &Heading);
    // The XML declaration for an encoding (ANSI is windows-1252).
    static QString Declaration(const TEncoding &Encoding);
};
