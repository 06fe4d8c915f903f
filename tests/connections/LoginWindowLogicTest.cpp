// The login windows' logic without widgets: tab colours, the client library check, table
// aliases, the alias key rule, column widths, filter entries, find, multi-edit and what a
// successful login keeps (NotifyGoodLogin) under each password gate.
#include "connections/aliases/AliasKeyRule.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/DriverFiles.h"
#include "connections/connmanager/ProtocolMap.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/DriverSettingsCopies.h"
#include "connections/loginwindow/LoginFilter.h"
#include "connections/loginwindow/LoginFind.h"
#include "connections/loginwindow/LoginSession.h"
#include "connections/loginwindow/MultiEdit.h"
#include "connections/loginwindow/TabColors.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/BaseOptionHandler.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../editoraids/QtPrinters.h"

namespace {

// Registry root that the alias, option and session tests hand to the objects they build. The
// registry outlives each object, so these tests clear it first and then bind or load a second
// manager to tell what was stored from what is merely still in memory.
const QString kProgramKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor");

// Deletes the whole \Software tree and not just kProgramKey, because the login list that
// StoredLogin reads lies in a sibling key. Call it before Load or Setup, or entries left by an
// earlier test or gate get in.
void ClearHive()
{
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
}

// Reads the raw text of one stored login, going round TLoginListManager. A missing list key and a
// missing value both give an empty string, so a check that some text is absent also needs a check
// that the entry exists.
QString StoredLogin(const QString &key)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\RivazA\\List")))
        return QString();
    return reg.ValueExists(key) ? reg.ReadString(key) : QString();
}

// Returns a heap object that the tests hand to TLoginListManager::Add and do not delete
// themselves. The protocol is PostgreSQL in every item and no password is set; a test that needs
// one sets it before Add.
TLoginItem *MakeLogin(const QString &key, const QString &user, const QString &db)
{
    auto *item = new TLoginItem;
    item->SetKeyName(key);
    item->Protocol = QStringLiteral("PostgreSQL");
    item->Username = user;
    item->Database = db;
    return item;
}

} // namespace

TEST(TabColors, ExactNamesGiveTheirColourAndEverythingElseTheDefault)
{
    // A colour that no named row expects, so getting it back can only mean the name was not
    // recognised.
    const QColor fallback(1, 2, 3);
    const struct
    {
        const char *name;
        QColor colour;
        // Named colours count from 1 to 6; 0 means no match. Matching is exact, so "light red" and
        // "Light Red " with a trailing space both give 0 and the fallback.
        int index;
    } cases[] = {
        {"Light Red", QColor(255, 192, 192), 1},
        {"Light Yellow", QColor(255, 255, 160), 2},
        {"Light Blue", QColor(137, 207, 240), 3},
        {"Light Green", QColor(160, 255, 160), 4},
        {"Light Orange", QColor(255, 208, 0), 5},
        {"Light Purple", QColor(255, 160, 255), 6},
        {"light red", fallback, 0},
        {"LIGHT BLUE", fallback, 0},
        {"Default", fallback, 0},
        {"None", fallback, 0},
        {"", fallback, 0},
        {"Light Red ", fallback, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetColorFromName(c.name, fallback), c.colour) << c.name;
        EXPECT_EQ(GetColorIndexFromName(c.name), c.index) << c.name;
    }
}

TEST(ClientLibraryCheck, OnlyA64BitLibraryOfThisMachineIsUsable)
{
    QTemporaryDir dir;
    // The running test binary serves as the template for a good library: its header has the class
    // and machine of whatever computer runs the test. This relies on Linux's /proc and on a 64-bit
    // build.
    QFile self("/proc/self/exe");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // 256 bytes cover the 64-byte ELF64 header with room to spare, so the cuts to 64, 40 and 4
    // bytes below are real cuts.
    const QByteArray own = self.read(256);
    ASSERT_EQ(own.size(), 256);
    // Returns the path so that the table below can create its files inline. The QFile closes when
    // the lambda ends, so the bytes are on disk before the file is checked.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray elf32 = own;
    // Byte 4 of the ELF identification is the class: 1 is 32-bit, 2 is 64-bit. Nothing else
    // changes, so the class alone must cause the refusal.
    elf32[4] = 1;
    QByteArray otherMachine = own;
    // The machine field after the ELF identification: a machine no one runs this on.
    otherMachine[18] = char(0x02);
    // The machine field is two bytes wide, so both are set; otherwise half of this machine's own
    // value would remain.
    otherMachine[19] = char(0x00);
    // If this machine's field already holds 02 00, the copy would still match it, so the first
    // byte becomes 03. Either way the copy differs from the original.
    if (own.mid(18, 2) == otherMachine.mid(18, 2))
        otherMachine[18] = char(0x03);
    QDir(dir.path()).mkdir("folder");
    // The rows also fix the order of the checks. An empty file or one without the magic is NotElf
    // however long it is, while four bytes of correct magic are Truncated, so the magic is judged
    // before the length. 64 bytes are enough and 40 are not.
    const struct
    {
        const char *name;
        QString file;
        TLibraryCheck expected;
    } cases[] = {
        {"this machine", write("good.so", own), TLibraryCheck::Usable},
        {"exactly a header", write("header.so", own.left(64)), TLibraryCheck::Usable},
        {"ELF32", write("elf32.so", elf32), TLibraryCheck::WrongClass},
        {"other machine", write("other.so", otherMachine), TLibraryCheck::WrongMachine},
        {"not ELF", write("text.so", QByteArray(300, 'x')), TLibraryCheck::NotElf},
        {"PE image", write("pe.dll", QByteArray("MZ") + QByteArray(200, '\0')),
         TLibraryCheck::NotElf},
        {"empty", write("empty.so", QByteArray()), TLibraryCheck::NotElf},
        {"magic only", write("magic.so", own.left(4)), TLibraryCheck::Truncated},
        {"truncated header", write("short.so", own.left(40)), TLibraryCheck::Truncated},
        {"missing", dir.filePath("missing.so"), TLibraryCheck::Unreadable},
        {"folder", dir.filePath("folder"), TLibraryCheck::Unreadable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CheckClientLibrary(c.file), c.expected) << c.name;
        // With a single path in the list the picker must agree with the check: the path comes back
        // when it is Usable, otherwise an empty string.
        EXPECT_EQ(PickDLLForBitness(c.file, "|"),
                  c.expected == TLibraryCheck::Usable ? c.file : QString())
            << c.name;
        EXPECT_EQ(LibraryCheckText(c.expected).isEmpty(), c.expected == TLibraryCheck::Usable);
    }
    // The first usable one of a list wins; a bare name is left to the loader's search.
    const QString good = dir.filePath("good.so");
    EXPECT_EQ(PickDLLForBitness(dir.filePath("elf32.so") + "|" + good, "|"), good);
    EXPECT_EQ(PickDLLForBitness(dir.filePath("short.so") + "|libpq.so.5", "|"), "libpq.so.5");
}

// Follows one manager through two kinds of alias: stored ones, kept per login in the registry, and
// temporary ones, which last until the next Setup. The steps build on each other, so moving one
// changes what the later expectations mean.
TEST(AliasManager, LooksUpTemporaryThenStoredAndOneAliasPerTable)
{
    ClearHive();
    TAliasMngr aliases;
    aliases.Setup(kProgramKey, "first");
    aliases.AddAlias("ord", "SALES.ORDERS");
    aliases.AddAlias("cust", "CUSTOMERS");
    aliases.AddTempAlias("ord", "TMP.ORDERS");
    EXPECT_EQ(aliases.GetObjectFromAlias("ord"), "TMP.ORDERS"); // temporary beats stored
    EXPECT_EQ(aliases.GetObjectFromAlias("cust"), "CUSTOMERS");
    EXPECT_EQ(aliases.GetObjectFromAlias("nothing"), "");

    // At this point ord is stored as SALES.ORDERS and cust as CUSTOMERS. The temporary ord points
    // to TMP.ORDERS, yet SALES.ORDERS still finds ord: a temporary alias hides the stored one when
    // looked up by alias but does not remove it.
    const struct
    {
        const char *schema, *name, *alias;
    } lookups[] = {
        {"SALES", "ORDERS", "ord"},     // schema.name
        {"sales", "orders", "ord"},     // letter case ignored
        {"OTHER", "CUSTOMERS", "cust"}, // then the bare name
        {"", "CUSTOMERS", "cust"},
        {"", "ORDERS", ""}, // without a schema only the bare name counts
        {"SALES", "NONE", ""},
    };
    for (const auto &l : lookups)
        EXPECT_EQ(aliases.GetAliasFromObject(l.schema, l.name), l.alias)
            << l.schema << "." << l.name;

    // A second alias for the same table replaces the first.
    aliases.AddAlias("o2", "SALES.ORDERS");
    EXPECT_EQ(aliases.GetAliasFromObject("SALES", "ORDERS"), "o2");
    EXPECT_EQ(aliases.GetObjectFromAlias("o2"), "SALES.ORDERS");
    // Looks in the pair list because GetObjectFromAlias("ord") would still answer with the
    // temporary TMP.ORDERS here and hide whether the stored pair is gone.
    EXPECT_EQ(aliases.PairList().GetValFromKey("ord"), "");

    // Stored at once: another manager bound to the same login sees them.
    TAliasMngr again;
    again.Setup(kProgramKey, "first");
    EXPECT_EQ(again.GetObjectFromAlias("o2"), "SALES.ORDERS");

    // Another login: the first one's temporary and stored aliases are gone.
    aliases.Setup(kProgramKey, "second");
    EXPECT_EQ(aliases.GetObjectFromAlias("ord"), "");
    EXPECT_EQ(aliases.GetObjectFromAlias("o2"), "");
    EXPECT_EQ(aliases.GetAliasFromObject("", "CUSTOMERS"), "");
    aliases.Setup(kProgramKey, "first");
    EXPECT_EQ(aliases.GetObjectFromAlias("cust"), "CUSTOMERS");
    // The stored ord was replaced by o2 earlier, so only a surviving temporary alias could give an
    // answer here.
    EXPECT_EQ(aliases.GetObjectFromAlias("ord"), ""); // temporary ones never come back

    // Renames the login's key while that login is bound. The stored aliases must then be found
    // under the new name, as cust shows.
    aliases.ChangeConnKey("first", "renamed");
    aliases.Setup(kProgramKey, "renamed");
    EXPECT_EQ(aliases.GetObjectFromAlias("cust"), "CUSTOMERS");
}

// The first character must be an ASCII letter. After that digits, underscore, dollar and backspace
// are accepted too, but not a dot or space. The letter ä is refused in both states, so a general
// Unicode letter test would be too wide.
TEST(AliasManager, KeyRuleLooksAtWhetherTheEditIsEmpty)
{
    const struct
    {
        bool empty;
        char16_t typed;
        bool accepted;
    } cases[] = {
        {true, u'a', true},  {true, u'Z', true},   {true, u'1', false},  {true, u'_', false},
        {true, u'$', false}, {true, u'\b', false}, {true, u'-', false},  {true, u'\u00e4', false},
        {false, u'1', true}, {false, u'_', true},  {false, u'$', true},  {false, u'\b', true},
        {false, u'q', true}, {false, u'.', false}, {false, u' ', false}, {false, u'\u00e4', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AliasKeyAccepts(c.empty, QChar(c.typed)), c.accepted)
            << c.empty << " " << int(c.typed);
}

TEST(LoginSession, StoredColumnWidthsAreUsedOnlyWhenTheyFit)
{
    const struct
    {
        const char *text;
        int count;
        // nullopt means the whole text is refused: a wrong number of widths, a non-number or a
        // negative width spoils all of them. A width that is too large is cut instead, so 5000
        // becomes 1000 and the rest stay.
        std::optional<QList<int>> expected;
    } cases[] = {
        {"10,20,30,40,50,60", 6, QList<int>{10, 20, 30, 40, 50, 60}},
        {"10,20,30,40,50", 6, std::nullopt},
        {"10,20,30,40,50,60,70", 6, std::nullopt},
        {"5000,20,30,40,50,60", 6, QList<int>{1000, 20, 30, 40, 50, 60}},
        {"10,x,30,40,50,60", 6, std::nullopt},
        {"10,-5,30,40,50,60", 6, std::nullopt},
        {"", 6, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLoginSession::ParseColWidths(c.text, c.count), c.expected) << c.text;
}

TEST(LoginFilter, EntriesCarryTheirValuesApartFromTheirCaptions)
{
    ClearHive();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.Load();
    // 44 characters here and 45 in record e, with the same first 36. Both databases therefore
    // share one shortened entry, which the prefix part of this test relies on.
    const QString longValue = QString(40, QChar('d')) + "tail";
    list.Add(MakeLogin("a", "R&D", "db1"));
    list.Add(MakeLogin("b", "-Empty-", "db2"));
    list.Add(MakeLogin("c", "", "db3"));
    list.Add(MakeLogin("d", "-Selected-", longValue));
    list.Add(MakeLogin("e", "scott", QString(40, QChar('d')) + "other"));

    const QList<TLoginFilterEntry> users = LoginFilterEntries(list, viUsername, true);
    QStringList captions;
    for (const auto &e : users)
        captions << e.Caption;
    // The two fixed entries come first, then the sorted user names. Two captions occur twice, so
    // the caption cannot identify an entry and the test goes by position and kind. The empty user
    // of record c adds no entry of its own.
    EXPECT_EQ(captions,
              QStringList({"-Selected-", "-Empty-", "-Empty-", "-Selected-", "R&D", "scott"}));
    EXPECT_EQ(users.at(0).kind, TLoginFilterEntry::SelectedRow);
    EXPECT_EQ(users.at(1).Value, "");        // the empty value
    EXPECT_EQ(users.at(2).Value, "-Empty-"); // a real value of that text
    EXPECT_EQ(users.at(3).kind, TLoginFilterEntry::ByValue);
    EXPECT_EQ(LoginFilterEntries(list, viUsername, false).first().Caption, "-Empty-");

    // Count and GetLoginItem by index see the filtered view, so this gives the keys of the rows
    // now shown.
    const auto keysShown = [&] {
        QStringList keys;
        for (int i = 0; i < list.Count(); ++i)
            keys << list.GetLoginItem(i)->KeyName();
        return keys;
    };
    EXPECT_EQ(ApplyLoginFilter(list, viUsername, users.at(4), nullptr),
              "Login List (Filtered by Username = R&D)");
    EXPECT_EQ(keysShown(), QStringList({"a"}));
    // Each filter starts from the whole list, not from the rows left by the last one: only a is
    // shown before this call and only c after it.
    ApplyLoginFilter(list, viUsername, users.at(1), nullptr);
    EXPECT_EQ(keysShown(), QStringList({"c"}));
    ApplyLoginFilter(list, viUsername, users.at(2), nullptr);
    EXPECT_EQ(keysShown(), QStringList({"b"}));
    ApplyLoginFilter(list, viUsername, users.at(3), nullptr);
    EXPECT_EQ(keysShown(), QStringList({"d"}));
    // "-Selected-" takes the selected record's value, and does nothing without one.
    EXPECT_EQ(ApplyLoginFilter(list, viUsername, users.at(0), list.GetLoginItem("e")),
              "Login List (Filtered by Username = scott)");
    EXPECT_EQ(keysShown(), QStringList({"e"}));
    // An empty caption reports that no filter was applied; the earlier one stays, so e is still
    // the row shown.
    EXPECT_EQ(ApplyLoginFilter(list, viUsername, users.at(0), nullptr), "");
    EXPECT_EQ(keysShown(), QStringList({"e"}));

    // A value over 36 characters is offered cut and filters by that prefix.
    const QList<TLoginFilterEntry> dbs = LoginFilterEntries(list, viDatabase, false);
    const auto cut =
        std::find_if(dbs.cbegin(), dbs.cend(), [](const TLoginFilterEntry &e) { return e.Prefix; });
    // Stops the test here, since the lines below dereference the iterator.
    ASSERT_NE(cut, dbs.cend());
    EXPECT_EQ(cut->Caption, QString(36, QChar('d')) + "...");
    EXPECT_EQ(ApplyLoginFilter(list, viDatabase, *cut, nullptr),
              "Login List (Filtered by Database = " + QString(36, QChar('d')) + "...)");
    // Both long databases match on the shared 36 characters although their ends, "tail" and
    // "other", differ.
    EXPECT_EQ(keysShown(), QStringList({"d", "e"}));
    list.ClearFilter();
    EXPECT_EQ(list.Count(), 5);

    // A short value that happens to end in "..." is a value, not a prefix.
    list.Add(MakeLogin("f", "ab...", "db6"));
    // A row that would show the mistake: if "ab..." were taken as the prefix "ab", "abc" would be
    // shown as well.
    list.Add(MakeLogin("g", "abc", "db7"));
    // Should no entry have this caption, no filter would be applied and all seven rows would fail
    // the check after the loop, so the loop cannot pass by doing nothing.
    for (const TLoginFilterEntry &e : LoginFilterEntries(list, viUsername, false))
        if (e.Caption == "ab...") {
            EXPECT_FALSE(e.Prefix);
            ApplyLoginFilter(list, viUsername, e, nullptr);
        }
    EXPECT_EQ(keysShown(), QStringList({"f"}));
}

TEST(LoginFind, SearchesFromTheStartRowDown)
{
    ClearHive();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TLoginListManager list;
    list.Load();
    list.Add(MakeLogin("alpha", "scott", "prod"));
    list.Add(MakeLogin("beta", "maße", "test"));
    list.Add(MakeLogin("gamma", "SCOTT", "dev"));
    EXPECT_EQ(FindLoginRow(list, "scott", 0), 0);
    // The start row itself is searched, and matching ignores letter case: from row 1 the hit is
    // SCOTT in row 2.
    EXPECT_EQ(FindLoginRow(list, "scott", 1), 2);
    // Row 3 is just past the end. The search does not wrap round to the match in row 0.
    EXPECT_EQ(FindLoginRow(list, "scott", 3), -1);
    EXPECT_EQ(FindLoginRow(list, "MASSE", 0), -1); // no "ß" to "SS"
    EXPECT_EQ(FindLoginRow(list, "MAßE", 0), 1);
    EXPECT_EQ(FindLoginRow(list, "nothing", 0), -1);
}

TEST(MultiEdit, NoChangeFieldsKeepTheirValues)
{
    TLoginItem item;
    item.SetKeyName("k");
    item.Protocol = "MySQL";
    item.Username = "u";
    item.Database = "d";
    item.Category = "c";
    item.Comment = "m";
    item.SetPassword("old");
    item.SetBGColor("Light Red");
    item.ReadOnly = true;
    item.IsolationLevel = 4;
    item.AutoScript = "set x";

    // A fresh TMultiEditValues has no field set, which means no change, so applying it must leave
    // the login's text identical.
    TMultiEditValues keep;
    TLoginItem copy;
    // Copies the login through its text form, so the comparison after ApplyTo covers whatever
    // AsString writes.
    copy.SetAsString(item.AsString());
    keep.ApplyTo(copy, true);
    EXPECT_EQ(copy.AsString(), item.AsString());

    TMultiEditValues change;
    change.Comment = "new comment";
    change.Password = "new";
    // False is a real change here, not the same as leaving the field unset: the login starts with
    // ReadOnly true and must end with false.
    change.ReadOnly = false;
    change.Color = "Light Blue";
    change.ApplyTo(copy, true);
    EXPECT_EQ(copy.Comment, "new comment");
    EXPECT_EQ(copy.Password(), "new");
    EXPECT_FALSE(copy.ReadOnly);
    EXPECT_EQ(copy.BGColor(), "Light Blue");
    EXPECT_EQ(copy.Username, "u");
    EXPECT_EQ(copy.Database, "d");
    EXPECT_EQ(copy.Category, "c");
    EXPECT_EQ(copy.Protocol, "MySQL");
    EXPECT_EQ(copy.IsolationLevel, 4);
    EXPECT_EQ(copy.AutoScript, "set x");

    change.Password = "ignored";
    change.ApplyTo(copy, false); // passwords not saved: the password is left alone
    EXPECT_EQ(copy.Password(), "new");
}

TEST(DriverSettings, WorkingCopiesReachTheTableOnlyWhenSaved)
{
    TProtocolMap map;
    // ODBC is there as the untouched neighbour: saving a PostgreSQL change must not mark it
    // Modified.
    map.Add("PostgreSQL", std::make_unique<TProtocolInfo>("postgresql", true, "libpq.so.5"));
    map.Add("ODBC", std::make_unique<TProtocolInfo>("odbc_w", false, ""));
    {
        TDriverSettingsCopies copies(map);
        // The lower-case name must reach the PostgreSQL entry. The copies go out of scope without
        // CopyModifiedTo, so the edit is lost with them.
        copies.Change("postgresql", "/a32.so", "/a64.so", "x=1");
        EXPECT_EQ(copies.Find("PostgreSQL")->DriverFile64, "/a64.so");
        EXPECT_EQ(map.Find("PostgreSQL")->DriverFile64, ""); // a dialog cancelled here drops it
    }
    TDriverSettingsCopies copies(map);
    // Nothing has been changed in these new copies, so there is nothing to save and the result is
    // false.
    EXPECT_FALSE(copies.CopyModifiedTo(map));
    copies.Change("PostgreSQL", "", "/lib/libpq.so.5", "");
    EXPECT_TRUE(copies.CopyModifiedTo(map));
    EXPECT_EQ(map.Find("PostgreSQL")->DriverFile64, "/lib/libpq.so.5");
    EXPECT_TRUE(map.Find("PostgreSQL")->Modified);
    EXPECT_FALSE(map.Find("ODBC")->Modified);
}

namespace {

// The password gates of a successful login: the user's option, the list (administrator's
// value) and the NoPasswordSaving restriction.
struct TGate
{
    const char *name;
    bool userAllows;
    bool restriction;
    // The expected outcome: the user's option is on and the restriction is off. The last row has
    // both on, which shows that the restriction overrules the user.
    bool saved;
};

const TGate kGates[] = {
    {"allowed", true, false, true},
    {"user option off", false, false, false},
    {"restriction", true, true, false},
};

// An option handler with the single option the session looks up. The constructor adds it, so
// SetupOptions has nothing left to do.
class TRestrictions : public TBaseOptionHandler
{
public:
    explicit TRestrictions(bool noPasswords)
        : TBaseOptionHandler(kProgramKey, QStringLiteral("Options"))
    {
        AddOption(QStringLiteral("NoPasswordSaving"), noPasswords ? "1" : "0");
    }
    void SetupOptions() override {}
};

} // namespace

TEST(LoginSession, NotifyGoodLoginKeepsPasswordsOnlyWhereAllowed)
{
    for (const TGate &gate : kGates) {
        SCOPED_TRACE(gate.name);
        ClearHive();
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        TKorvaneAppManager app;
        app.SetRegKey(kProgramKey);
        TLoginListManager list;
        list.Load();
        TLoginItem *saved = MakeLogin("saved", "scott", "//h:1/db");
        // Set before Add, so that with saving refused a fresh Load can be expected to give "old"
        // back.
        saved->SetPassword("old");
        list.Add(saved);
        TRestrictions opt(gate.restriction);
        TLoginSession session(list, app);
        session.ReadRestrictions(&opt);
        // Written before LoadOptions, because the session takes the user's choice from the
        // registry at that call. The option is stored under the key given here, while the last
        // login is read back without naming one.
        app.WriteBool("Options", "AllowPasswordSaving", gate.userAllows,
                      TLoginSession::RivazAKey());
        session.LoadOptions();
        EXPECT_EQ(session.PasswordsAllowed(), gate.saved);

        // A saved login used with a new password.
        session.SetCurrent(list.GetLoginItem("saved"));
        // The result says whether a login was added. The current login has the same user and
        // database, so this is an update and gives false.
        EXPECT_FALSE(session.NotifyGoodLogin({"PostgreSQL", "scott", "new", "//h:1/db", false}));
        TLoginListManager reread;
        reread.Load();
        // Read through a second manager to see the stored value. When saving is refused the old
        // password is neither replaced nor erased, whereas the last login is written without any
        // password.
        EXPECT_EQ(reread.GetLoginItem("saved")->Password(), gate.saved ? "new" : "old")
            << StoredLogin("saved").toStdString();
        TLoginItem last;
        last.SetAsString(app.ReadString("Login", "LastLogin", ""));
        EXPECT_EQ(last.KeyName(), "saved");
        EXPECT_EQ(last.HasPassword(), gate.saved);

        // A typed login is added with the "Auto" comment, its password only when allowed.
        session.SetCurrent(nullptr);
        EXPECT_TRUE(session.NotifyGoodLogin({"MySQL", "anna", "pw", "//h:2/shop", false}));
        // The key of an added login is its protocol and user name joined by a space.
        TLoginItem *added = list.GetLoginItem("MySQL anna");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(session.Current(), added);
        EXPECT_EQ(added->Comment, "Auto");
        EXPECT_EQ(added->Database, "//h:2/shop");
        // "PW=," is a password field with nothing in it. A missing entry would lack that text too
        // and pass when saving is allowed, so the later check that the entry is not empty is
        // needed.
        EXPECT_EQ(StoredLogin("MySQL anna").contains("PW=,"), !gate.saved);
        last.SetAsString(app.ReadString("Login", "LastLogin", ""));
        EXPECT_EQ(last.HasPassword(), gate.saved);
        EXPECT_FALSE(StoredLogin("MySQL anna").isEmpty());
    }
}

TEST(LoginSession, AutoAddSkipsKnownAndIncompleteLogins)
{
    // Apart from the first row, each case has one reason not to add. "SCOTT" at "//H:1/DB" counts
    // as the saved scott at "//h:1/db", so user and database are compared without regard to letter
    // case.
    const struct
    {
        const char *name;
        bool autoAdd;
        const char *user, *database;
        bool added;
    } cases[] = {
        {"new login", true, "anna", "//h/shop", true},
        {"same user and database", true, "SCOTT", "//H:1/DB", false},
        {"auto add off", false, "anna", "//h/shop", false},
        {"no user", true, "", "//h/shop", false},
        {"no database", true, "anna", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClearHive();
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        TKorvaneAppManager app;
        app.SetRegKey(kProgramKey);
        TLoginListManager list;
        list.Load();
        list.Add(MakeLogin("saved", "scott", "//h:1/db"));
        TLoginSession session(list, app);
        app.WriteBool("Options", "AutoAddLogins", c.autoAdd, TLoginSession::RivazAKey());
        session.LoadOptions();
        EXPECT_EQ(session.NotifyGoodLogin({"PostgreSQL", c.user, "", c.database, false}), c.added);
        EXPECT_EQ(list.AllItems().size(), c.added ? 2 : 1);
        // SetCurrent is not called here, so a current login can only come from the adding. In the
        // known-login case it stays null: the session does not switch to the matching saved login.
        EXPECT_EQ(session.Current() != nullptr, c.added);
        // The last login is written in every case.
        TLoginItem last;
        last.SetAsString(app.ReadString("Login", "LastLogin", ""));
        // The name is kept as typed: "SCOTT" is expected, not the saved spelling "scott", and an
        // empty user is written as well.
        EXPECT_EQ(last.Username, c.user);
    }
}
