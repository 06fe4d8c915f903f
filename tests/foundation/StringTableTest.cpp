// The sorted string table with its letter-case rules and synchronised storage.
#include "LockHeldElsewhere.h"
#include "PrivateRegistryTest.h"
#include "foundation/lists/KVStringTable.h"
#include "platform/mutex/NamedMutex.h"

#include <gtest/gtest.h>

namespace {

// Fixture for tables that share one stored value. Tests that only work in memory leave the storage
// settings of their tables alone.
class StringTableTest : public PrivateRegistryTest
{
protected:
    // Aims a table at the same key and value name for every caller, so that two tables pointed
    // alike can see each other's saved contents. Only the option differs between callers.
    static void point(TKVStringTable &table, TStringTableStorageOption option)
    {
        table.StorageOption = option;
        table.RegPath = "Software\\Korvane\\Tavrimoor\\Aliaslists";
        table.RegValueName = "Temp";
    }
};

TEST_F(StringTableTest, EntryChanges)
{
    // Keys and values are upper-cased by default. The result tells what happened to the entry:
    // writing an equal value again still reports an update, an empty value deletes, and deleting
    // an absent key reports staNone.
    TKVStringTable table;
    EXPECT_EQ(table.SetValue("emp", "scott.emp"), TKVSTAction::staAdded);
    EXPECT_EQ(table.GetKeyByIndex(0), "EMP");
    EXPECT_EQ(table.GetValue("emp"), "SCOTT.EMP");
    EXPECT_EQ(table.SetValue("emp", "scott.emp"), TKVSTAction::staUpdated);
    EXPECT_EQ(table.SetValue("Emp", ""), TKVSTAction::staDeleted);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.SetValue("none", ""), TKVSTAction::staNone);

    // A value holding a double quote is kept wholly as written, including the unquoted part after
    // the dot.
    table.SetValue("q", "\"Mixed\".Case");
    EXPECT_EQ(table.GetValue("Q"), "\"Mixed\".Case");
    table.SetValue("straße", "größe");
    EXPECT_EQ(table.GetKeyByIndex(table.GetKeyIndex("STRAßE")), "STRAßE");
    EXPECT_EQ(table.GetValByIndex(table.GetKeyIndex("straße")), "GRößE");

    // With both flags off the text is stored as given, yet a lookup still ignores case: LOW finds
    // low.
    table.UpperCaseKeys = false;
    table.UpperCaseValuesWOraCheck = false;
    table.SetValue("low", "keep.case");
    EXPECT_EQ(table.GetValue("LOW"), "keep.case");

    EXPECT_EQ(table.GetKeyByIndex(99), "");
    EXPECT_EQ(table.GetValByIndex(-1), "");
    EXPECT_EQ(table.GetKeyIndex("absent"), -1);
}

// Keys whose full upper case differs from their characters' own upper cases.
TEST_F(StringTableTest, NonAsciiKeysAreFoundAsStored)
{
    // Stored keys upper-case ASCII letters only, but the lookup also pairs ö with Ö. ß must not be
    // expanded to SS on one side only, or an entry could not be found again under its own key.
    const struct
    {
        const char *key, *lookup;
    } cases[] = {
        {"maße", "maße"},   {"maße", "MAßE"}, {"ﬁle", "ﬁle"}, // the "fi" ligature
        {"ŉame", "ŉAME"},                                     // n preceded by an apostrophe
        {"größe", "GRÖßE"}, // the stored key keeps its non-ASCII letters as written
    };
    for (const auto &c : cases) {
        TKVStringTable table;
        table.SetValue(QString::fromUtf8(c.key), "v");
        EXPECT_EQ(table.GetValue(QString::fromUtf8(c.lookup)), "V") << c.key << " / " << c.lookup;
    }
}

TEST_F(StringTableTest, StoredFormKeepsPairsApart)
{
    // Output follows key order, not the order of insertion. An item with a comma or a quote is
    // quoted and its inner quotes are doubled, so the comma in "A,1" does not split the pair.
    TKVStringTable table;
    table.SetValue("b", "two");
    table.SetValue("a,1", "one");
    table.SetValue("c", "x\"y");
    EXPECT_EQ(table.GetAllAsString(), "\"A,1\",ONE,B,TWO,C,\"x\"\"y\"");

    TKVStringTable copy;
    // The added tail holds a key with an empty value and a last key with no value; neither becomes
    // an entry, so the count stays 3.
    copy.SetAllFromString(table.GetAllAsString() + ",D,,odd");
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetValue("a,1"), "ONE");
    EXPECT_EQ(copy.GetValue("C"), "x\"y");
}

TEST_F(StringTableTest, ExplicitLoadAndSave)
{
    // With stsoBegEnd a change stays in memory until SaveToStorage, which is why the first load by
    // the other table finds nothing.
    TKVStringTable table;
    point(table, TStringTableStorageOption::stsoBegEnd);
    table.SetValue("e", "scott.emp");
    TKVStringTable other;
    point(other, TStringTableStorageOption::stsoBegEnd);
    other.LoadFromStorage();
    EXPECT_EQ(other.Count(), 0); // nothing stored yet, nothing changed
    table.SaveToStorage();
    other.LoadFromStorage();
    EXPECT_EQ(other.GetValue("E"), "SCOTT.EMP");
}

TEST_F(StringTableTest, SynchronisedInstancesMergeOverOneStoredValue)
{
    TKVStringTable first, second;
    point(first, TStringTableStorageOption::stsoSynched);
    point(second, TStringTableStorageOption::stsoSynched);
    first.SetValue("e", "scott.emp");
    EXPECT_EQ(second.SetValue("d", "scott.dept"), TKVSTAction::staAdded);
    // Each change starts from the stored table, so the second instance now holds both.
    EXPECT_EQ(second.Count(), 2);
    // The first table never held "d" itself. It can report a deletion only because it reads the
    // stored table again before making the change.
    EXPECT_EQ(first.SetValue("d", ""), TKVSTAction::staDeleted);

    TKVStringTable fresh;
    point(fresh, TStringTableStorageOption::stsoNone);
    fresh.LoadFromStorage();
    EXPECT_EQ(fresh.GetAllAsString(), "E,SCOTT.EMP");
}

TEST_F(StringTableTest, SynchronisedChangeGoesAheadAfterLockTimeout)
{
    TNamedMutex::SetTimeoutOverride(30);
    {
        // The holder lives until the end of this block, so the lock name is taken while SetValue
        // runs. The change must still be reported and, as the fresh table shows, stored.
        const LockHeldElsewhere holder("KorvaneRegWrite");
        TKVStringTable table;
        point(table, TStringTableStorageOption::stsoSynched);
        EXPECT_EQ(table.SetValue("e", "x"), TKVSTAction::staAdded);
    }
    TNamedMutex::SetTimeoutOverride(-1);
    TKVStringTable fresh;
    point(fresh, TStringTableStorageOption::stsoNone);
    fresh.LoadFromStorage();
    EXPECT_EQ(fresh.GetValue("e"), "X");
}

} // namespace
