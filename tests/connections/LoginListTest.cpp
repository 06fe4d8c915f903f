// The saved-login list: keys, the merging store, sort and filter, export and import, the
// administrator's password rule and a store locked by another program.
#include "connections/logins/LoginListManager.h"

#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/strings/TextFiles.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "support/LegacyLoginForms.h"
#include "support/RegistryEditedElsewhere.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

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

// The registry file cannot be locked for writing while this lives: its lock file is a link
// to nowhere. Reads go on as before.
class HiveRefusesWrites
{
public:
    HiveRefusesWrites() : m_lock(TRegistry::HiveFileName(HKEY_CURRENT_USER) + ".lock")
    {
        QFile::rename(m_lock, m_lock + ".aside");
        QFile::link("/nonexistent-folder/lock", m_lock);
    }
    ~HiveRefusesWrites()
    {
        QFile::remove(m_lock);
        QFile::rename(m_lock + ".aside", m_lock);
    }

private:
    QString m_lock;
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
        EXPECT_FALSE(list.SaveModifiedItem("two", item));
        EXPECT_FALSE(list.Add(makeItem("three")));
        EXPECT_FALSE(list.Delete(list.GetLoginItem("two"), true));
    }
    ASSERT_EQ(dialogs.Messages().size(), 3);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("\"two\" was not stored"));
    EXPECT_TRUE(dialogs.Messages().at(1).text.contains("new saved login \"three\" was not stored"));
    EXPECT_TRUE(dialogs.Messages().at(2).text.contains("\"two\" was not deleted"));
    // Nothing was lost from the store, and the list says what the store holds: the deletion
    // did not happen; the new login lives in memory only, as the message said.
    EXPECT_TRUE(stored("two").contains("US=u1"));
    EXPECT_EQ(stored("three"), "");
    EXPECT_EQ(viewKeys(list), (QStringList{"three", "two"}));

    EXPECT_TRUE(list.Delete(list.GetLoginItem("two"), true));
    EXPECT_EQ(stored("two"), "");
    EXPECT_TRUE(list.Delete(list.GetLoginItem("three"), true));
    EXPECT_EQ(list.Count(), 0);
}

TEST(LoginList, WritesTheRegistryRefusesRaise)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    const QString file = dir.filePath("logins.csv");
    SaveTextFile("VER=4,KEY=imported\r\n", file, TEncoding::UTF8WithoutBOM());

    TLoginListManager list;
    list.Load();
    TLoginItem *kept = makeItem("kept", "u1");
    kept->SetPassword("pw");
    list.Add(kept);
    {
        HiveRefusesWrites refuse;
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kPath, false));
            ASSERT_THROW(reg.WriteString("probe", "x"), ERegistryException) << "not refused";
        }
        EXPECT_THROW(list.Add(makeItem("new")), ELoginNotStored);
        EXPECT_THROW(list.Delete(kept, true), ELoginNotStored);
        EXPECT_EQ(list.GetLoginItem("kept"), kept); // still listed, as it is still stored
        kept->Username = "u2";
        EXPECT_THROW(list.SaveModifiedItem("kept", kept), ELoginNotStored);
        EXPECT_THROW(list.RemovePasswords(), ELoginNotStored);
        dialogs.AnswerFile(file);
        list.ImportFromFile();
        ASSERT_EQ(dialogs.Messages().size(), 1);
        EXPECT_TRUE(dialogs.Messages().at(0).text.contains("\"imported\" were not stored"));
    }
    TLoginListManager again;
    again.Load();
    EXPECT_EQ(viewKeys(again), (QStringList{"kept"}));
    EXPECT_EQ(again.GetLoginItem("kept")->Username, "u1");
    EXPECT_EQ(again.GetLoginItem("kept")->Password(), "pw");
}

// Two running copies share the store: one whose list was loaded earlier never writes over a
// login the other stored meanwhile, neither when adding nor when renaming.
TEST(LoginList, TwoRunningCopiesNeverReplaceEachOthersLogins)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager a, b;
    a.Load();
    b.Load();
    TLoginItem *first = makeItem("prod", "a-user");
    first->SetPassword("a-pw");
    first->Database = "a-db";
    EXPECT_TRUE(a.Add(first));

    TLoginItem *second = makeItem("Prod", "b-user");
    EXPECT_TRUE(b.Add(second));
    EXPECT_EQ(second->KeyName(), "Prod_1");
    EXPECT_EQ(b.GetLoginItem("Prod_1"), second);

    EXPECT_TRUE(a.Add(makeItem("target", "t-user")));
    second->SetKeyName("TARGET");
    EXPECT_TRUE(b.SaveModifiedItem("Prod_1", second));
    EXPECT_EQ(second->KeyName(), "TARGET_1");
    EXPECT_EQ(b.GetLoginItem("TARGET_1"), second);
    EXPECT_EQ(b.GetLoginItem("Prod_1"), nullptr);

    // A change of letter case only is no clash with the login's own stored value.
    first->SetKeyName("PROD");
    EXPECT_TRUE(a.SaveModifiedItem("prod", first));
    EXPECT_EQ(first->KeyName(), "PROD");

    TLoginListManager fresh;
    fresh.Load();
    EXPECT_EQ(viewKeys(fresh), (QStringList{"PROD", "target", "TARGET_1"}));
    EXPECT_EQ(fresh.GetLoginItem("PROD")->Username, "a-user");
    EXPECT_EQ(fresh.GetLoginItem("PROD")->Password(), "a-pw");
    EXPECT_EQ(fresh.GetLoginItem("PROD")->Database, "a-db");
    EXPECT_EQ(fresh.GetLoginItem("target")->Username, "t-user");
    EXPECT_EQ(fresh.GetLoginItem("TARGET_1")->Username, "b-user");
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

// A login kept in an older form is changed, stripped of its password by an edit, or stripped
// by RemovePasswords: the next load sees exactly that, and no earlier cipher text is left in
// the stored value.
TEST(LoginList, ChangesToOlderFormsLeaveNothingOldBehind)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    const QString phrase = DefaultLoginPassphrase();
    const QString current = EncryptStringToHex("oldpw", phrase);
    const QString blowfish = blowfishForm("oldpw", phrase);
    const QString scrambled = scramble("oldpw", phrase.toLatin1(), 0x47);
    const QString utf8 = EncryptStringToHexUtf8(QStringLiteral("Старый"), phrase);
    const struct
    {
        QString stored;
        QStringList ciphers;
        QString password;
        bool foreign; // holds the pair XYZ=keep
    } forms[] = {
        {"1,k,u," + blowfish + ",orcl,,CAT,old note,RO,,,Light Green", {blowfish}, "oldpw", false},
        {"1,k,u," + blowfish + ",orcl,,CAT,old note,RO,," + current + ",Light Green",
         {blowfish, current},
         "oldpw",
         false},
        {"Version=3,KeyName=k,Username=u,Password=" + current + ",Comment=old note,XYZ=keep",
         {current},
         "oldpw",
         true},
        {"QLN=k,UN=u,PW=" + scrambled + ",CMT=old note,RO=False,XYZ=keep",
         {scrambled},
         "oldpw",
         true},
        {"VER=4,KEY=k,US=u,PW=" + current + ",CMT=old note,XYZ=keep", {current}, "oldpw", true},
        {"VER=4,KEY=k,US=u,PW=,PWU=" + utf8 + ",CMT=old note,XYZ=keep",
         {utf8},
         QStringLiteral("Старый"),
         true},
    };
    enum Action
    {
        ChangePassword,
        ClearPassword,
        RemoveAllPasswords
    };
    for (const auto &form : forms) {
        for (Action action : {ChangePassword, ClearPassword, RemoveAllPasswords}) {
            const std::string label =
                form.stored.left(20).toStdString() + " action " + std::to_string(action);
            store("k", form.stored);
            TLoginListManager list;
            list.Load();
            TLoginItem *item = list.GetLoginItem("k");
            ASSERT_NE(item, nullptr) << label;
            ASSERT_EQ(item->Password(), form.password) << label;
            if (action == RemoveAllPasswords) {
                EXPECT_TRUE(list.RemovePasswords()) << label;
            } else {
                item->Comment = "new note";
                item->SetPassword(action == ChangePassword ? QStringLiteral("Новый") : QString());
                EXPECT_TRUE(list.SaveModifiedItem("k", item)) << label;
            }
            const QString text = stored("k");
            for (const QString &cipher : form.ciphers)
                EXPECT_FALSE(text.contains(cipher)) << label << ": " << text.toStdString();
            EXPECT_EQ(text.contains("XYZ=keep"), form.foreign) << label;

            TLoginListManager again;
            again.Load();
            const TLoginItem *back = again.GetLoginItem("k");
            ASSERT_NE(back, nullptr) << label;
            EXPECT_EQ(back->Username, "u") << label;
            EXPECT_EQ(back->Comment, action == RemoveAllPasswords ? "old note" : "new note")
                << label;
            EXPECT_EQ(back->Password(),
                      action == ChangePassword ? QStringLiteral("Новый") : QString())
                << label;
        }
    }
    EXPECT_TRUE(dialogs.Messages().isEmpty());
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
    // A new login does not bring one in either.
    TLoginItem *c = makeItem("c");
    c->SetPassword("pw");
    list.Add(c);
    EXPECT_TRUE(stored("c").contains("PW=,")) << stored("c").toStdString();
    EXPECT_FALSE(c->HasPassword());

    store("b", "VER=4,KEY=b,PW=ABCDEF0123456789AB,XYZ=1");
    list.RemovePasswords();
    EXPECT_EQ(stored("b"), "VER=4,KEY=b,PRO=,US=,PW=,CS=,CAT=,CMT=,RO=False,CLR=Default,SO=0,IL=2,"
                           "AS=,XYZ=1");
    EXPECT_EQ(list.GetLoginItem("b"), nullptr); // memory untouched
}

TEST(LoginList, OneLoginReadByKeyIsTheRecordLoadMakes)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    store("Prod", "VER=4,KEY=Prod,PRO=PostgreSQL,US=scott,PW=ABCDEF0123456789AB,CS=db");
    store("empty", "");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kPath, true));
        reg.WriteInteger("number", 7);
    }
    TLoginListManager reader;
    const std::unique_ptr<TLoginItem> prod = reader.ReadLogin("PROD"); // case ignored
    ASSERT_NE(prod, nullptr);
    TLoginListManager list;
    list.Load();
    EXPECT_EQ(prod->AsString(), list.GetLoginItem("Prod")->AsString());
    for (const char *missing : {"empty", "number", "nobody", ""})
        EXPECT_EQ(reader.ReadLogin(missing), nullptr) << missing;
    EXPECT_EQ(list.Count(), 1); // reading changed no list

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Korvane\\Special", true));
    reg.WriteString("NoPasswordSaving", "1");
    EXPECT_EQ(TLoginListManager().ReadLogin("Prod")->PasswordEnc(), "");
}

// One copy saves an edited login while another copy holds the settings file and deletes,
// renames or changes that login: the save once landed over it when the lock came free (a
// deleted login came back, a renamed one was there twice, the other copy's edit was lost).
// The other copy's change stands now, and this copy is told which change was not written.
TEST(LoginList, ASaveWaitingForTheFileNeverUndoesAnotherCopysChange)
{
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> other; // the other copy's rewrite of the file
        QString expectX, expectX2;               // what the store then holds
    };
    const QByteArray line = "\"Login X\"=\"";
    const Case cases[] = {
        {"deleted",
         [&](QByteArray &f) {
             const qsizetype at = f.indexOf(line);
             f.remove(at, f.indexOf('\n', at) + 1 - at);
         },
         "", ""},
        {"renamed", [&](QByteArray &f) { f.replace("Login X", "Login X2"); }, "", "CMT=,"},
        {"changed", [&](QByteArray &f) { f.replace("CMT=,", "CMT=from B,"); }, "CMT=from B,", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        ClearRegistryWarnings();
        TLoginListManager a;
        a.Load();
        ASSERT_TRUE(a.Add(makeItem("Login X", "u")));
        TLoginItem *item = a.GetLoginItem("Login X");
        item->Comment = "from A";

        RegistryEditedElsewhere other(c.other, 400); // the save reads, then waits for the lock
        a.SaveModifiedItem("Login X", item);
        other.Wait();

        const QString x = stored("Login X"), x2 = stored("Login X2");
        EXPECT_EQ(x.isEmpty(), c.expectX.isEmpty()) << x.toStdString();
        EXPECT_TRUE(x.contains(c.expectX)) << x.toStdString();
        EXPECT_EQ(x2.isEmpty(), c.expectX2.isEmpty()) << x2.toStdString();
        EXPECT_TRUE(x2.contains(c.expectX2)) << x2.toStdString();
        EXPECT_FALSE(x.contains("from A") || x2.contains("from A"));
        EXPECT_TRUE(RegistryWarnings().join('\n').contains(
            "Your change of the setting \"Login X\" under "
            "\"HKEY_CURRENT_USER\\Software\\Korvane\\RivazA\\List\" was not written"))
            << RegistryWarnings().join('\n').toStdString();

        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kPath, true));
        reg.DeleteValue("Login X");
        reg.DeleteValue("Login X2");
    }
}

// Two running copies share the store. B changes Login X's password, database or auto script,
// renames it or deletes it after A has read it; A then saves a change of its own to X (its
// comment, as an edit does, or a typed password, as a login does). A's save once wrote its
// whole old login back. Now it writes nothing, B's change stands and A's user is told; once A
// has read the store again, its save changes only the field its user changed, and a renamed or
// deleted login has left A's list.
TEST(LoginList, ASaveNeverUndoesWhatAnotherCopyChangedAfterThisCopyRead)
{
    struct Case
    {
        const char *name;
        std::function<void(TLoginListManager &, TLoginItem *)> other; // B's change
        const char *gone;                                             // the key B left, if any
    };
    const Case cases[] = {
        {"password", [](auto &, TLoginItem *x) { x->SetPassword("from B"); }, nullptr},
        {"database", [](auto &, TLoginItem *x) { x->Database = "two.sqlite"; }, nullptr},
        {"autoscript", [](auto &, TLoginItem *x) { x->AutoScript = "set b"; }, nullptr},
        {"renamed", [](auto &, TLoginItem *x) { x->SetKeyName("Login Y"); }, "Login Y"},
        {"deleted", [](auto &b, TLoginItem *x) { b.Delete(x, true); }, ""},
    };
    for (const Case &c : cases) {
        for (const bool typedPassword : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (typedPassword ? " typed password" : " comment"));
            TScriptedDialogProvider dialogs;
            TDialogProviderScope scope(dialogs);
            TRegistry().DeleteKey(kPath);
            ClearRegistryWarnings();
            {
                TLoginListManager first;
                first.Load();
                TLoginItem *x = makeItem("Login X", "u");
                x->SetPassword("old");
                x->Database = "one";
                x->AutoScript = "set a";
                ASSERT_TRUE(first.Add(x));
            }
            TLoginListManager a, b;
            a.Load();
            b.Load();
            TLoginItem *bx = b.GetLoginItem("Login X");
            c.other(b, bx);
            if (!c.gone || *c.gone)
                ASSERT_TRUE(b.SaveModifiedItem("Login X", bx));
            const QString theirs = stored("Login X") + stored("Login Y");

            const auto change = [&](TLoginItem *x) {
                if (typedPassword)
                    x->SetPassword("typed");
                else
                    x->Comment = "from A";
            };
            TLoginItem *ax = a.GetLoginItem("Login X");
            change(ax);
            EXPECT_FALSE(a.SaveModifiedItem("Login X", ax));
            EXPECT_EQ(stored("Login X") + stored("Login Y"), theirs);
            EXPECT_TRUE(RegistryWarnings().join('\n').contains("was not written"));

            const TLoginListRefresh found = a.Refresh();
            if (c.gone) {
                EXPECT_EQ(found.Gone, QStringList{"Login X"});
                EXPECT_EQ(a.GetLoginItem("Login X"), nullptr);
                EXPECT_EQ(viewKeys(a), *c.gone ? QStringList{c.gone} : QStringList());
                EXPECT_EQ(stored("Login X") + stored("Login Y"), theirs);
                continue;
            }
            EXPECT_EQ(found.Changed, QStringList{"Login X"});
            ASSERT_EQ(a.GetLoginItem("Login X"), ax); // read again in place
            change(ax);
            EXPECT_TRUE(a.SaveModifiedItem("Login X", ax));
            TLoginListManager back;
            back.Load();
            const TLoginItem *x = back.GetLoginItem("Login X");
            ASSERT_NE(x, nullptr);
            const bool bsPassword = QByteArray(c.name) == "password";
            EXPECT_EQ(x->Password(), typedPassword ? "typed" : bsPassword ? "from B" : "old");
            EXPECT_EQ(x->Database, QByteArray(c.name) == "database" ? "two.sqlite" : "one");
            EXPECT_EQ(x->AutoScript, QByteArray(c.name) == "autoscript" ? "set b" : "set a");
            EXPECT_EQ(x->Comment, typedPassword ? "" : "from A");
        }
    }
}
