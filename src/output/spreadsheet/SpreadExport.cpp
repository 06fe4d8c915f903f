/*
 * Keeps the query text of an export as a list of lines, whatever line breaks it came with.
 */
#include "output/spreadsheet/SpreadExport.h"

TSpreadExport::TSpreadExport()
{
    ExportHeaders = true;
}

TSpreadExport::~TSpreadExport() = default;

void TSpreadExport::SetSQLText(const QString &Value)
{
    FSQLTextList.clear();
    const QString text = Value.trimmed();
    if (text.isEmpty())
        return;
    QString lines = text;
    // CR LF goes first, or the next step would turn each pair into two breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    FSQLTextList = lines.split(u'\n');
}

QString TSpreadExport::GetSQLText() const
{
    QString s;
    for (const QString &line : FSQLTextList)
        s += line + QLatin1String("\r\n");
    return s;
}
