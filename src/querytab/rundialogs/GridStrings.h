#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A table of strings with a fixed number of columns and a growing number of rows.
class TGridStrings
{
public:
    explicit TGridStrings(int AColCount) : FColCount(AColCount) {}

    int RowCount() const { return int(FGs.size()); }
    int ColCount() const { return FColCount; }
    // Raises "Incorrect number of columns in AddRow" unless there are ColCount strings.
    void AddRow(const QStringList &ARowStrings);
    // Empty outside the table.
    QString GetCell(int ACol, int ARow) const;
    // Replaces one string of an existing row; nothing outside the table.
    void SetCell(int ACol, int ARow, const QString &AValue);

private:
    int FColCount;
    std::vector<QStringList> FGs;
};
