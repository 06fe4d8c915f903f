// The saved-login list: keys, the merging store, sort and filter, export and import, the
// administrator's password rule and a store locked by another program.
#include "connections/logins/LoginListManager.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/strings/TextFiles.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString kPath = QStringLiteral("\\Software\\Korvane\\RivazA\\List");

QString stored(const QString &name)
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(kPath) ? reg.ReadString(name) : QString();
}

void store(const QString &name, const QString &text)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kPath, true));
    reg.WriteString(name, text);
}

TLoginItem *makeItem(const QString &key, const QString &user = QString(),
                     const QString &category = QString())
{
    auto *item = new TLoginItem;
    item->SetKeyName(key);
    item->Protocol = "PostgreSQL";
    item->Username = user;
    item->Category = category;
    return item;
}

QStringList viewKeys(const TLoginListManager &list)
{
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i)
        keys << list.GetLoginItem(i)->KeyName();
    return keys;
}

// Holds the registry lock from another thread (the lock is re-entrant within one thread).
class LockHolder
{
public:
    LockHolder()
    {
        m_thread = QThread::create([this] {
            TNamedMutex mutex("KorvaneRegWrite");
            mutex.WaitFor(TNamedMutex::INFINITE);
            m_held = true;
            while (!m_release)
                QThread::msleep(5);
            mutex.Release();
        });
        m_thread->start();
        while (!m_held)
            QThread::msleep(5);
    }
    ~LockHolder()
    {
        m_release = true;
        m_thread->wait();
        delete m_thread;
    }

private:
    QThread *m_thread;
    std::atomic<bool> m_held{false}, m_release{false};
};

} // namespace

TEST(LoginList, AddGivesFreeKeysAndStoresAtOnce)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.Load();
    list.Add(makeItem("prod"));
    list.Add(makeItem("Prod"));
    list.Add(makeItem("PROD"));
    EXPECT_EQ(viewKeys(list), (QStringList{"prod", "Prod_1", "PROD_2"}));
    EXPECT_TRUE(stored("Prod_1").startsWith("VER=4,KEY=Prod_1,PRO=PostgreSQL"));
    EXPECT_EQ(list.GetLoginItem("pRoD_1")->KeyName(), "Prod_1");
    EXPECT_EQ(list.GetIndexOfLoginItem("nope"), -1);
    EXPECT_THROW(list.GetLoginItem(3), EArgumentOutOfRange);

    TLoginListManager again;
    again.Load();
    EXPECT_EQ(again.Count(), 3);
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST(LoginList, WritesMergeAndKeepForeignPairs)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    store("a", "VER=4,KEY=a,US=old,XYZ=keep me");
    store("bad", "VER=4,KEY=bad,SO=notanumber");
    // An older form whose marker would hide every later change.
    store("ole", "QLN=ole,UN=sa,PW=,CS=x,RO=False,ExtraOld=1");

    TLoginListManager list;
    list.Load();
    EXPECT_EQ(viewKeys(list), (QStringList{"a", "ole"}));    // the damaged one is skipped...
    EXPECT_EQ(stored("bad"), "VER=4,KEY=bad,SO=notanumber"); // ...and left as it was

    TLoginItem *a = list.GetLoginItem("a");
    a->Username = "new";
    list.SaveModifiedItem("a", a);
    EXPECT_TRUE(stored("a").contains("XYZ=keep me"));
    EXPECT_TRUE(stored("a").contains("US=new"));

    TLoginItem *ole = list.GetLoginItem("ole");
    ole->SetPassword("pw");
    ole->Comment = "changed";
    list.SaveModifiedItem("ole", ole);
    EXPECT_TRUE(stored("ole").contains("ExtraOld=1"));

    TLoginListManager again;
    again.Load();
    EXPECT_EQ(again.GetLoginItem("ole")->Comment, "changed");
    EXPECT_EQ(again.GetLoginItem("ole")->Password(), "pw");
    EXPECT_EQ(again.GetLoginItem("a")->Username, "new");
}

TEST(LoginList, RenameIsOneUpdateAndALockedStoreIsReported)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.LockTimeoutMs = 50;
    list.Load();
    list.Add(makeItem("one", "u1"));
    TLoginItem *item = list.GetLoginItem("one");
    item->SetKeyName("two");
    list.SaveModifiedItem("one", item);
    EXPECT_EQ(stored("one"), "");
    EXPECT_TRUE(stored("two").contains("KEY=two"));
    EXPECT_EQ(list.GetLoginItem("two"), item);

    // Renaming onto another login's key is refused and changes nothing.
    list.Add(makeItem("other", "u9"));
    item->SetKeyName("OTHER");
    EXPECT_THROW(list.SaveModifiedItem("two", item), Exception);
    item->SetKeyName("two");
    EXPECT_TRUE(stored("other").contains("US=u9"));
    list.Delete(list.GetLoginItem("other"), true);

    {
        LockHolder other;
        item->Username = "u2";
        list.SaveModifiedItem("two", item);
        list.Add(makeItem("three"));
        list.Delete(list.GetLoginItem("two"), true);
    }
    EXPECT_EQ(dialogs.Messages().size(), 3);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("\"two\" was not stored"));
    // Nothing was lost from the store.
    EXPECT_TRUE(stored("two").contains("US=u1"));
    EXPECT_EQ(stored("three"), "");
    EXPECT_EQ(viewKeys(list), (QStringList{"three"}));

    list.Delete(list.GetLoginItem("three"), true);
    EXPECT_EQ(list.Count(), 0);
}

TEST(LoginList, SortsStablyWithEmptyValuesLast)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.Load();
    list.Add(makeItem("a", "bob"));
    list.Add(makeItem("b", ""));
    list.Add(makeItem("c", "Alice"));
    list.Add(makeItem("d", "BOB"));
    list.Add(makeItem("e", ""));
    list.SortColumn = viUsername;
    list.Sort();
    EXPECT_EQ(viewKeys(list), (QStringList{"c", "a", "d", "b", "e"}));
    list.SortDirection = -1;
    list.Sort();
    EXPECT_EQ(viewKeys(list), (QStringList{"b", "e", "a", "d", "c"}));
    EXPECT_EQ(list.GetLoginItem("c")->SortOrder, 0); // its place before this sort
}

TEST(LoginList, FiltersAndListsValues)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.Load();
    list.Add(makeItem("a", "u", "PROD"));
    list.Add(makeItem("b", "u", " production "));
    list.Add(makeItem("c", "u", "TEST"));
    list.Add(makeItem("d", "u", "  "));
    list.SetFilter(viCategory, "PROD...");
    EXPECT_EQ(viewKeys(list), (QStringList{"a", "b"}));
    list.SetFilter(viCategory, "prod");
    EXPECT_EQ(viewKeys(list), (QStringList{"a"}));
    list.SetFilter(viCategory, "");
    EXPECT_EQ(viewKeys(list), (QStringList{"d"}));
    list.Add(makeItem("e", "u", "TEST"));
    EXPECT_EQ(viewKeys(list), (QStringList{"d", "e"})); // appended whatever the filter
    list.ClearFilter();
    EXPECT_EQ(list.Count(), 5);

    QStringList values{"x"};
    list.FillLoginStringList(viCategory, values);
    EXPECT_EQ(values, (QStringList{"x", "", "PROD", "production", "TEST"}));
    EXPECT_FALSE(list.HasColors());
    list.GetLoginItem("a")->SetBGColor("Light Red");
    EXPECT_TRUE(list.HasColors());
    EXPECT_EQ(list.FindLoginItem("U", "")->KeyName(), "a");
}

TEST(LoginList, ExportAndImportRoundTrip)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    const QString file = dir.filePath("logins.csv");

    TLoginListManager list;
    list.Load();
    list.ExportToFile();
    EXPECT_TRUE(dialogs.FileDialogs().isEmpty()); // nothing to export

    TLoginItem *a = makeItem("a", "u,1");
    a->SetPassword("secret");
    a->AutoScript = "set x=1;";
    list.Add(a);
    list.Add(makeItem("b", "u2"));
    dialogs.AnswerFile(file);
    list.ExportToFile();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).fileName, "LoginListExport.csv");
    EXPECT_EQ(dialogs.FileDialogs().at(0).defaultExtension, "csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "VER=4,KEY=a,"));
    EXPECT_TRUE(bytes.endsWith("AS=\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 2);

    dialogs.AnswerFile(file);
    list.ImportFromFile();
    EXPECT_EQ(viewKeys(list), (QStringList{"a", "a_1", "b", "b_1"}));
    EXPECT_EQ(list.GetLoginItem("a_1")->Password(), "secret");
    EXPECT_EQ(list.GetLoginItem("a_1")->Username, "u,1");
    EXPECT_TRUE(stored("a_1").contains("AS=set x=1;"));

    // A heading line "Version," is skipped; the same word in lower case is a line without a
    // key and is dropped like a damaged line.
    SaveTextFile(
        "Version,Key\r\nVER=4,KEY=c\r\nversion,x\r\nVER=4,KEY=d,SO=zz\r\n\r\nVER=4,KEY=e\r\n", file,
        TEncoding::UTF8WithoutBOM());
    dialogs.AnswerFile(file);
    list.ImportFromFile();
    EXPECT_EQ(viewKeys(list), (QStringList{"a", "a_1", "b", "b_1", "c", "e"}));
}

TEST(LoginList, AdministratorForbidsSavedPasswords)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    {
        TLoginListManager list;
        list.Load();
        TLoginItem *a = makeItem("a");
        a->SetPassword("pw");
        list.Add(a);
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Korvane\\Special", true));
        reg.WriteString("NoPasswordSaving", "0"); // any value counts
    }
    TLoginListManager list;
    list.Load();
    EXPECT_FALSE(list.AllowPasswordSaving());
    TLoginItem *a = list.GetLoginItem("a");
    EXPECT_EQ(a->PasswordEnc(), "");
    a->SetPassword("again");
    list.SaveModifiedItem("a", a);
    EXPECT_TRUE(stored("a").contains("PW=,"));

    store("b", "VER=4,KEY=b,PW=ABCDEF0123456789AB,XYZ=1");
    list.RemovePasswords();
    EXPECT_EQ(stored("b"), "VER=4,KEY=b,PW=,XYZ=1,PRO=,US=,CS=,CAT=,CMT=,RO=False,CLR=Default,"
                           "SO=0,IL=2,AS=");
    EXPECT_EQ(list.GetLoginItem("b"), nullptr); // memory untouched
}
