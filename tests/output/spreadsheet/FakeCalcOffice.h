/*
 * Stands in for a running Calc so that an export can be checked without one. LoadDocument hands
 * out documents that keep nothing themselves: each call goes back to the office, which records a
 * log line and changes its shared cells and sheet names. A test sets the sheets, null date and
 * failure flags before the export, then reads calls and Value afterwards.
 */
#pragma once

#include "output/spreadsheet/CalcOffice.h"

#include <QFile>
#include <QMap>
#include <QUrl>

#include <stdexcept>
#include <tuple>

// An office that keeps its documents' cells in memory and logs every call in order, one line
// each ("Connect", "Load <url> hidden", "Text 0 R1C1 id", ...). Failures are armed by name.
class FakeCalcOffice : public ICalcOffice
{
public:
    // Value and format are set apart, so a format given before the data is still there once the
    // data is written.
    struct Cell
    {
        TSheetValue value;
        qint32 format = 0;
    };
    using Key = std::tuple<int, int, int>; // sheet, row, column

    // Holds only a reference, so the office must outlive the document. Closing it clears nothing,
    // and the cells can still be read.
    class Document : public ICalcDocument
    {
    public:
        explicit Document(FakeCalcOffice &Office) : office(Office) {}

        // The fixed number returned here turns up again at the end of the Format lines in the log.
        qint32 StandardDateTimeFormat() override
        {
            office.Log(QStringLiteral("DateTimeFormat"));
            return 51;
        }
        // This call and SheetNames are not logged, so the expected logs do not depend on how often
        // they are made.
        QDate NullDate() override { return office.nullDate; }
        QStringList SheetNames() override { return office.sheets; }
        void InsertSheet(const QString &Name, int Position) override
        {
            office.Log(QStringLiteral("InsertSheet %1 at %2").arg(Name).arg(Position));
            // A position past the end appends. Cells are keyed by sheet index and do not move
            // along with the sheets.
            office.sheets.insert(qMin(Position, int(office.sheets.size())), Name);
        }
        void RenameSheet(int Sheet, const QString &Name) override
        {
            office.Log(QStringLiteral("RenameSheet %1 %2").arg(Sheet).arg(Name));
            // Sheet must be an existing index.
            office.sheets[Sheet] = Name;
        }
        void SetCellText(int Sheet, int Row, int Col, const QString &Text) override
        {
            office.Log(QStringLiteral("Text %1 R%2C%3 %4").arg(Sheet).arg(Row).arg(Col).arg(Text));
            office.cells[{Sheet, Row, Col}].value = TSheetValue::Text(Text);
        }
        // The arguments put the column before the row, while the log line puts the row first.
        void SetNumberFormat(int Sheet, int Left, int Top, int Right, int Bottom,
                             qint32 Format) override
        {
            office.Log(QStringLiteral("Format %1 R%2C%3:R%4C%5 %6")
                           .arg(Sheet)
                           .arg(Top)
                           .arg(Left)
                           .arg(Bottom)
                           .arg(Right)
                           .arg(Format));
            // Both ends are included, and a range whose Bottom is above its Top touches no cell.
            for (int r = Top; r <= Bottom; ++r)
                for (int c = Left; c <= Right; ++c)
                    office.cells[{Sheet, r, c}].format = Format;
        }
        void SetColumnData(int Sheet, int Col, int Top, const QList<TSheetValue> &Values) override
        {
            office.Log(QStringLiteral("Data %1 R%2C%3 x%4")
                           .arg(Sheet)
                           .arg(Top)
                           .arg(Col)
                           .arg(Values.size()));
            for (int i = 0; i < Values.size(); ++i)
                office.cells[{Sheet, Top + i, Col}].value = Values.at(i);
        }
        void SetOptimalWidth(int Sheet, int FirstCol, int LastCol) override
        {
            office.Log(QStringLiteral("Width %1 C%2:C%3").arg(Sheet).arg(FirstCol).arg(LastCol));
        }
        void Store(const QString &Url, const QString &Filter, bool Overwrite) override
        {
            // Logged before the failure is raised, so a failed save still shows in calls.
            office.Log(QStringLiteral("Store %1 [%2]%3")
                           .arg(Url, Filter, Overwrite ? QStringLiteral(" overwrite") : QString()));
            if (office.failStore)
                throw std::runtime_error("store failed");
        }
        // Writes the filter's name into the file, as a stand-in for the workbook.
        void StoreCopy(const QString &Url, const QString &Filter) override
        {
            office.Log(QStringLiteral("StoreCopy [%1]").arg(Filter));
            if (office.failStore)
                throw std::runtime_error("store failed");
            QFile f(QUrl(Url).toLocalFile());
            // The write returns bytes while size() counts UTF-16 units, so the filter name has to
            // be ASCII.
            if (!f.open(QIODevice::WriteOnly) || f.write(Filter.toUtf8()) != Filter.size())
                throw std::runtime_error("store failed");
        }
        void Close() override { office.Log(QStringLiteral("Close")); }

    private:
        FakeCalcOffice &office;
    };

    bool Connect() override
    {
        Log(QStringLiteral("Connect"));
        if (failConnect)
            throw std::runtime_error("no office here");
        // True tells the exporter that this call started the office.
        return startsOffice;
    }
    std::unique_ptr<ICalcDocument> LoadDocument(const QString &Url, bool Hidden) override
    {
        Log(QStringLiteral("Load %1%2").arg(Url, Hidden ? QStringLiteral(" hidden") : QString()));
        // The address is only logged; a load fails by this flag alone.
        if (failLoad)
            throw std::runtime_error("no such file");
        return std::make_unique<Document>(*this);
    }
    void Terminate() override { Log(QStringLiteral("Terminate")); }

    void Log(const QString &Line) { calls << Line; }
    // The value of a written cell; a Blank one for a cell never written.
    TSheetValue Value(int Sheet, int Row, int Col) const
    {
        // Looking up with value() adds no entry to the map.
        return cells.value({Sheet, Row, Col}).value;
    }

    QStringList calls;
    QMap<Key, Cell> cells;
    QStringList sheets{QStringLiteral("Sheet1")};
    QDate nullDate{1899, 12, 30};
    bool startsOffice = false;
    bool failConnect = false;
    bool failLoad = false;
    bool failStore = false;
};
