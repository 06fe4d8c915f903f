#pragma once

#include "BaseExport.h"
#include "ExportTypes.h"

// An HTML page holding one table of the exported cells.
class THTMLExport : public TFileExport
{
public:
    THTMLExport();
    void Execute(const QString &Filename);

    bool UseGridAlignment = false;
    bool TableBorder = false;
    QString StyleSheetName;
    QString PageTitle;
    THTMLVAlignOption VerticalAlignment = hvaoDefault;
    QString TableClassName = QStringLiteral("DataTable");
};

// "&", "<", ">" and the double quote as character references.
QString HTMLEscape(const QString &Text);
