/*
 * Stores text rows whose length is checked on entry, which lets the cell methods test a column
 * against the table's fixed count alone.
 */
#include "GridStrings.h"

#include "platform/Exception.h"

void TGridStrings::AddRow(const QStringList &ARowStrings)
{
    if (ARowStrings.size() != FColCount)
        throw Exception(QStringLiteral("Incorrect number of columns in AddRow"));
    FGs.push_back(ARowStrings);
}

QString TGridStrings::GetCell(int ACol, int ARow) const
{
    // The range test comes first because a negative row would become a huge index when cast to
    // size_t.
    if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= FColCount)
        return QString();
    return FGs[size_t(ARow)].at(ACol);
}

void TGridStrings::SetCell(int ACol, int ARow, const QString &AValue)
{
    if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= FColCount)
        return;
    FGs[size_t(ARow)][ACol] = AValue;
}
