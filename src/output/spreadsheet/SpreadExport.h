#pragma once

#include "output/export/BaseExport.h"
#include "output/export/ExportTypes.h"

#include <QStringList>

// The common base of the spreadsheet exporters: a grid range put into cells from StartCell,
// captions on top, and the query text above or below the data or on a sheet of its own.
class TSpreadExport : public TBaseExport
{
public:
    TSpreadExport();
    ~TSpreadExport() override;

    // Stored trimmed of blanks and line breaks at both ends, one line per item; read back with
    // CR LF after every line (empty when there is no text).
    void SetSQLText(const QString &Value);
    QString GetSQLText() const;
    const QStringList &SQLTextLines() const { return FSQLTextList; }

    // Runs the export; every failure raises.
    virtual void Execute() = 0;

    QString TemplateFilename;
    QString WorksheetName;
    QString StartCell = QStringLiteral("A1");
    bool ExportEmptyStringsAsNulls = false;
    QString SaveToFilename;
    bool NoSaveOverwriteWarning = false;
    TIncludeSQLOption IncludeSQL = isNone;

protected:
    QStringList FSQLTextList;
};
