// Registry-held pair list and name=value list.
#include "LockHeldElsewhere.h"
#include "PrivateRegistryTest.h"
#include "foundation/lists/KVPairList.h"
#include "foundation/lists/KorvaneNVPList.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "support/RegistryEditedElsewhere.h"

#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("Software\\Korvane\\Tavrimoor\\Aliaslists");

class PairListTest : public PrivateRegistryTest
{
protected:
    static void store(const QString &text)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("\\" + kPath, true));
        reg.WriteString("Login1", text);
    }
    static QString stored()
    {
        TRegistry reg(HKEY_CURRENT_USER);
        return reg.OpenKeyReadOnly("\\" + kPath) ? reg.ReadString("Login1") : QString();
    }
};

TEST_F(PairListTest, KeysAndValuesAreUniqueIgnoringCase)
{
    TKVPairList list;
    list.AddPair("e", "scott.emp");
    list.AddPair("ora", "SCOTT.EMP");
    ASSERT_EQ(list.InternalDict().size(), 1);
    EXPECT_EQ(list.GetValFromKey("ORA"), "SCOTT.EMP");
    EXPECT_EQ(list.GetKeyFromVal("scott.EMP"), "ora");
    EXPECT_EQ(list.GetValFromKey("e"), "");

    list.AddPair("d", "scott.dept");
    list.AddPair("D", "hr.dept"); // same key, new value
    EXPECT_EQ(list.GetValFromKey("d"), "hr.dept");
    list.AddPair("", "hr.dept"); // an empty key only removes
    EXPECT_EQ(list.GetValFromKey("d"), "");
    EXPECT_EQ(list.InternalDict().size(), 1);

    list.AddPair("x", "a");
    list.AddPair("y", "b");
    list.DeleteKeys({"X", "Y"});
    list.DeleteKey("ora");
    EXPECT_TRUE(list.InternalDict().isEmpty());
}

TEST_F(PairListTest, LoadRules)
{
    const struct
    {
        QString stored;
        TKVPairList::TPairs pairs;
    } cases[] = {
        {"e,scott.emp,leftover", {{"e", "scott.emp"}}},
        {"a,x.t,b,X.T", {{"a", "x.t"}}},
        {"a,one,a,two", {{"a", "two"}}},
        {",v,k,,k2,v2", {{"k2", "v2"}}},
        {"\"k,1\",\"v \"\"q\"\"\"", {{"k,1", "v \"q\""}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        store(c.stored);
        TKVPairList list;
        list.Load(kPath, "Login1", TKVStorageOption::stsoManual);
        EXPECT_EQ(list.InternalDict(), c.pairs) << c.stored.toStdString();
    }
    // Without storage nothing is read.
    TKVPairList none;
    none.Load(kPath, "Login1", TKVStorageOption::stsoNone);
    EXPECT_TRUE(none.InternalDict().isEmpty());
}

TEST_F(PairListTest, ManualSaveWritesTheWholeList)
{
    TKVPairList list;
    list.Load(kPath, "Login1", TKVStorageOption::stsoManual);
    list.AddPair("k,1", "a.b");
    list.AddPair("e", "scott.emp");
    EXPECT_EQ(stored(), "");
    list.Save();
    TKVPairList again;
    again.Load(kPath, "Login1", TKVStorageOption::stsoManual);
    EXPECT_EQ(again.GetValFromKey("k,1"), "a.b");
    EXPECT_EQ(again.GetValFromKey("E"), "scott.emp");
}

TEST_F(PairListTest, SynchronisedInstancesMergeOverOneStoredValue)
{
    store("old,keep.me");
    TKVPairList first, second;
    first.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    second.Load(kPath, "Login1", TKVStorageOption::stsoSynched);

    first.AddPair("e", "scott.emp");
    second.AddPair("d", "scott.dept");  // does not overwrite the pair the first one stored
    second.AddPair("ora", "SCOTT.EMP"); // takes the value over from "e"
    first.DeleteKey("old");

    TKVPairList fresh;
    fresh.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    EXPECT_EQ(fresh.GetValFromKey("d"), "scott.dept");
    EXPECT_EQ(fresh.GetValFromKey("ora"), "SCOTT.EMP");
    EXPECT_EQ(fresh.GetValFromKey("e"), "");
    EXPECT_EQ(fresh.GetValFromKey("old"), "");
    EXPECT_EQ(fresh.InternalDict().size(), 2);
    // Each instance keeps its own memory.
    EXPECT_EQ(first.GetValFromKey("e"), "scott.emp");

    // An empty value is kept in memory but removes the key from the stored value.
    first.AddPair("d", "");
    EXPECT_TRUE(first.GetKeyFromVal("").compare("d", Qt::CaseInsensitive) == 0);
    fresh.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    EXPECT_EQ(fresh.GetValFromKey("d"), "");
    second.DeleteKeys({"ORA"});
    fresh.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    EXPECT_TRUE(fresh.InternalDict().isEmpty());
}

// A change that waits for the settings file while another running copy holds it and stores a
// pair of its own: the change is made on what that copy left, so both pairs stay (the whole
// list this copy had read once went over the other copy's pair).
TEST_F(PairListTest, AChangeWaitingForTheFileKeepsAnotherCopysPair)
{
    store("old,keep.me");
    TKVPairList list;
    list.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    RegistryEditedElsewhere other(
        [](QByteArray &text) {
            text.replace("\"old,keep.me\"", "\"old,keep.me,b,other.copy\"");
        },
        300); // the change reads, then waits for the lock
    list.AddPair("e", "scott.emp");
    other.Wait();
    EXPECT_EQ(stored().toStdString(), "old,keep.me,b,other.copy,e,scott.emp");
}

// A stored value of another type (a hand edit) reads as no pairs and is named once among the
// registry warnings; a change then stores the pairs as text.
TEST_F(PairListTest, NonTextStoredValueReadsAsNoPairsAndIsTold)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\" + kPath, true));
    reg.WriteInteger("Login1", 3);
    ClearRegistryWarnings();
    TKVPairList list;
    list.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    EXPECT_TRUE(list.InternalDict().isEmpty());
    list.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    ASSERT_EQ(RegistryWarnings().size(), 1);
    EXPECT_TRUE(RegistryWarnings().first().contains("\"Login1\""));
    list.AddPair("emp", "hr.employees");
    EXPECT_EQ(reg.ReadString("Login1"), "emp,hr.employees");
}

TEST_F(PairListTest, NameValueListMergesAndStores)
{
    TKorvaneNVPList list;
    list.LoadFromCommaList("B=9,C=3", true);
    list.LoadFromCommaList("A=1,b=2,noname,=x", false);
    EXPECT_EQ(list.GetCommaList(), "b=2,C=3,A=1");
    EXPECT_EQ(list.GetValue("B", "?"), "2");
    EXPECT_EQ(list.GetValue("Z", "?"), "?");

    list.SetValue("PW", "");
    list.SetValue("  ", "ignored");
    EXPECT_EQ(list.GetCommaList(), "b=2,C=3,A=1,PW=");
    EXPECT_TRUE(list.NameExists("pw"));
    list.SetValue("CS", "host:5432/db,x");
    EXPECT_EQ(list.GetCommaList(), "b=2,C=3,A=1,PW=,\"CS=host:5432/db,x\"");

    list.LoadFromCommaList("keep,K=V", true); // items as they are
    EXPECT_EQ(list.Items(), QStringList({"keep", "K=V"}));
    EXPECT_FALSE(list.NameExists("keep"));

    EXPECT_TRUE(list.SaveToRegistry("Login1", kPath, HKEY_CURRENT_USER));
    TKorvaneNVPList back;
    EXPECT_TRUE(back.LoadFromRegistry("Login1", kPath, HKEY_CURRENT_USER));
    EXPECT_EQ(back.Items(), list.Items());
    EXPECT_FALSE(back.LoadFromRegistry("Missing", kPath, HKEY_CURRENT_USER));
    EXPECT_FALSE(back.LoadFromRegistry("Login1", "Software\\Nowhere", HKEY_CURRENT_USER));
    EXPECT_TRUE(back.Items().isEmpty());

    TKorvaneNVPList colon;
    colon.SetNameValueSeparater(':');
    colon.LoadFromCommaList("a:1,b=2", false);
    EXPECT_EQ(colon.GetCommaList(), "a:1");
}

// Two copies writing the same saved login: each merges its pairs into what is stored.
TEST_F(PairListTest, NameValueMergeKeepsForeignPairs)
{
    store("VER=4,KEY=L1,XTRA=kept");
    TKorvaneNVPList mine;
    mine.SetValue("VER", "4");
    mine.SetValue("KEY", "L1");
    mine.SetValue("PW", "ABC");
    TKorvaneNVPList merged;
    merged.LoadFromRegistry("Login1", kPath, HKEY_CURRENT_USER);
    merged.LoadFromCommaList(mine.GetCommaList(), false);
    merged.SaveToRegistry("Login1", kPath, HKEY_CURRENT_USER);
    EXPECT_EQ(stored(), "VER=4,KEY=L1,XTRA=kept,PW=ABC");
}

TEST_F(PairListTest, SynchronisedChangeSkipsStorageWhenLockIsBusy)
{
    store("a,x.t");
    TKVPairList list;
    list.Load(kPath, "Login1", TKVStorageOption::stsoSynched);
    TNamedMutex::SetTimeoutOverride(30);
    {
        const LockHeldElsewhere holder("KorvaneMRURegWrite");
        list.AddPair("b", "y.t");
    }
    TNamedMutex::SetTimeoutOverride(-1);
    EXPECT_EQ(list.GetValFromKey("b"), "y.t"); // the change stands in memory
    EXPECT_EQ(stored(), "a,x.t");              // but never reached the stored value
}

} // namespace
