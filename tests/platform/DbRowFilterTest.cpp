#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"

#include <gtest/gtest.h>

namespace {

class TEditableSet : public TDbDataSet
{
public:
    bool CanModify() const override { return true; }
};

// Rows (id, grp): ids 1..8, grp "a" for odd ids and "b" for even ones.
void Fill(TDbDataSet &ds)
{
    ds.SetupColumns({{QStringLiteral("id"), ftInteger}, {QStringLiteral("grp"), ftString}});
    for (int i = 1; i <= 8; ++i)
        ds.AppendRecord({i, i % 2 ? QStringLiteral("a") : QStringLiteral("b")});
}

QList<int> Ids(TDbDataSet &ds)
{
    QList<int> ids;
    for (int r = 1; r <= ds.RecordCount(); ++r) {
        ds.SetRecNo(r);
        ids << ds.Fields(0)->AsInteger();
    }
    return ids;
}

void KeepGroup(TDbDataSet &ds, const QString &grp)
{
    ds.SetRowFilter([&ds, grp](int) { return ds.Fields(1)->AsString() == grp; });
}

TEST(DbRowFilterTest, FilterAndSortCombineInEitherOrderAndClearIndependently)
{
    TEditableSet ds;
    Fill(ds);
    KeepGroup(ds, "b");
    EXPECT_EQ(Ids(ds), QList<int>({2, 4, 6, 8}));
    ds.SetIndexFieldNames("id DESC");
    EXPECT_EQ(Ids(ds), QList<int>({8, 6, 4, 2}));
    ds.ClearRowFilter(); // the sort stays
    EXPECT_EQ(Ids(ds), QList<int>({8, 7, 6, 5, 4, 3, 2, 1}));
    KeepGroup(ds, "a");
    EXPECT_EQ(Ids(ds), QList<int>({7, 5, 3, 1}));
    ds.SetIndexFieldNames(""); // the filter stays, in arrival order
    EXPECT_EQ(Ids(ds), QList<int>({1, 3, 5, 7}));
    EXPECT_TRUE(ds.RowFiltered());
}

TEST(DbRowFilterTest, EditsDeletesAndInsertsOnTheViewReachTheHiddenRows)
{
    TEditableSet ds;
    Fill(ds);
    ds.SetIndexFieldNames("id DESC");
    KeepGroup(ds, "b"); // shows 8 6 4 2
    ds.SetRecNo(2);     // id 6
    ds.Delete();
    ds.SetRecNo(1); // id 8 becomes 80
    ds.Edit();
    ds.Fields(0)->SetValue(80);
    ds.Post();
    ds.SetRecNo(3); // before id 2
    ds.Insert();
    ds.Fields(0)->SetValue(30);
    ds.Fields(1)->SetAsString("b");
    ds.Post();
    EXPECT_EQ(Ids(ds), QList<int>({80, 4, 30, 2}));
    ds.ClearRowFilter();
    EXPECT_EQ(Ids(ds), QList<int>({80, 7, 5, 4, 3, 30, 2, 1}));
    // The edited row keeps its new value when the rows are put back in arrival order.
    ds.SetIndexFieldNames("");
    EXPECT_TRUE(Ids(ds).contains(80));
    EXPECT_FALSE(Ids(ds).contains(8));
    EXPECT_FALSE(Ids(ds).contains(6));
}

TEST(DbRowFilterTest, AFailingFilterShowsEveryRowAndPassesTheErrorOn)
{
    TEditableSet ds;
    Fill(ds);
    EXPECT_THROW(ds.SetRowFilter([](int rec) -> bool {
        if (rec == 5)
            throw std::runtime_error("bad");
        return true;
    }),
                 std::runtime_error);
    EXPECT_FALSE(ds.RowFiltered());
    EXPECT_EQ(ds.RecordCount(), 8);
}

} // namespace

namespace {

// An edit re-encodes its row: a sort removed afterwards must show the new value, not the old.
TEST(DbRowFilterTest, AnEditedRowKeepsItsValueWhenTheSortIsRemoved)
{
    TEditableSet ds;
    Fill(ds);
    ds.SetIndexFieldNames("id DESC");
    ds.SetRecNo(1); // id 8
    ds.Edit();
    ds.Fields(0)->SetValue(88);
    ds.Post();
    ds.SetIndexFieldNames("");
    EXPECT_EQ(Ids(ds), QList<int>({1, 2, 3, 4, 5, 6, 7, 88}));
}

} // namespace
