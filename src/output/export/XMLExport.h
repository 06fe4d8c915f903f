#pragma once

#include "BaseExport.h"

// A row set with one line per row and one element per column, always well-formed.
class TXMLExport : public TFileExport
{
public:
    void Execute(const QString &Filename, const QString &RowSetName);

    // The place of the first character XML 1.0 cannot carry (a control character other than
    // tab, line feed and carriage return, a lone surrogate, U+FFFE, U+FFFF), or -1.
    static qsizetype BadXmlChar(const QString &Text);

    // The element name for a heading: blanks and every other character a name cannot hold
    // become "_", and a name that cannot start as it does gets a leading "_".
    static QString ElementName(const QString &Heading);
    // The XML declaration for an encoding (ANSI is windows-1252).
    static QString Declaration(const TEncoding &Encoding);
};
