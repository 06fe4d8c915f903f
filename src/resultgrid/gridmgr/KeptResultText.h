#pragma once

#include <QString>

#include <memory>
#include <vector>

class TDataGrid;
class TDbDataSet;
class TDbField;

// The cell texts of a result the grid keeps showing after its data set was let go (cached
// mode at logout): holds the data set itself, with the rows it fetched in their current order,
// and formats each cell when it is shown, exactly as the grid showed it then (the column's
// display format and null text as they were). Nothing is copied, so keeping a result costs
// no time and no memory beyond the rows already fetched. Main thread only; nothing else may
// change the data set meanwhile.
class TKeptResultText
{
public:
    TKeptResultText(std::shared_ptr<const TDbDataSet> DataSet, const TDataGrid &Grid,
                    bool FetchBlobs);
    // (DataCol, DataRow), both from 1, as TGridDataCache reads it.
    QString operator()(int DataCol, int DataRow) const;

private:
    struct TColumn
    {
        const TDbField *Field = nullptr;
        QString Format;
        QString NullText;
    };
    std::shared_ptr<const TDbDataSet> FDataSet;
    std::vector<TColumn> FColumns; // by data column from 1 (index 0 unused)
    bool FFetchBlobs = false;
};
