#pragma once

#include "output/spreadsheet/CellSpool.h"
#include "output/spreadsheet/OpcParts.h"
#include "output/spreadsheet/Workbook.h"
#include "output/spreadsheet/XlsxStyleTable.h"

#include <QMap>

#include <memory>
#include <vector>

struct zip;

// An existing Office Open XML workbook filled as a template. Written cells wait in temporary
// files; Save streams each changed sheet part through an XML reader and writer, merging the
// cells into its rows (text as inline strings, so the shared strings stay as they are), and
// copies every other part of the package unchanged into the new file.
class TXlsxTemplateWorkbook : public TWorkbook
{
public:
    TXlsxTemplateWorkbook(const QString &TemplateFilename, const QString &Filename);
    ~TXlsxTemplateWorkbook() override;

    QStringList SheetNames() const override;
    int ActiveSheet() const override { return FActive; }
    int AddSheet(const QString &Name, int After = -1) override;
    void SetActiveSheet(int Sheet) override;
    void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat) override;
    void SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                 TSheetFormat Format = TSheetFormat::General) override;
    void SetColumnWidth(int Sheet, int Col, double Width) override;
    void Save() override;

private:
    struct TSheet
    {
        QString Name;
        int SheetId = 0;
        QString RelId;
        QString Part;
        bool Worksheet = true;
        int TemplateIndex = -1; // -1 for a sheet added here
        TCellSpool Cells;
        QMap<int, double> Widths;
    };

    QByteArray ReadPart(const QString &Part, bool Required) const;
    [[noreturn]] void TooLarge(const QString &Part, qint64 Limit) const;
    void CheckSheetSize(const TSheet &Sheet) const;
    qint64 EntryIndex(const QString &Part) const;
    TSheet &WritableSheet(int Sheet);
    QByteArray WriteWorkbookPart(bool Recalculate) const;
    QString WorkbookContentType() const;
    [[noreturn]] void SaveFailed(const QString &Why) const;

    QString FTemplateFilename;
    QString FFilename;
    zip *FZip = nullptr;
    QByteArray FContentTypes;
    QString FWorkbookPart;
    QString FWorkbookRelsPart;
    QByteArray FWorkbookXml;
    QByteArray FWorkbookRels;
    QList<TOpcRelationship> FRelationships;
    QString FStylesPart; // empty when the template has none
    QByteArray FStylesXml;
    TXlsxStyleTable FStyles;
    std::vector<std::unique_ptr<TSheet>> FSheets;
    int FActive = 0;
    int FTemplateActive = 0;
    QString FRelIdAttribute = QStringLiteral("r:id"); // as the template's sheets write it
};
