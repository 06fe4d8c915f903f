// The newcomer's sample login: added with its database on a machine without saved logins,
// never where logins exist, and an existing sample file is kept.
#include "shell/startup/SampleLogin.h"

#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbConnectionProperties.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks SampleLogin::AddWhenNoLogins against a registry key and a temporary folder that belong to
// the test alone. The key is deleted before and after each test, so a test starts with no saved
// logins and leaves none behind. Lists are loaded afresh from that key whenever the tests need
// one, so what they read back is what was stored and not what an earlier list object held in
// memory. The dialogs are scripted, so no real box waits for an answer.
class SampleLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TRegistry reg;
        reg.DeleteKey(listPath);
    }
    void TearDown() override
    {
        TRegistry reg;
        reg.DeleteKey(listPath);
    }
    std::unique_ptr<TLoginListManager> loadedList() const
    {
        auto list = std::make_unique<TLoginListManager>();
        // RegPath is set before Load, so that the list comes from the test's key.
        list->RegPath = listPath;
        list->Load();
        return list;
    }
    const QString listPath = QStringLiteral("\\Software\\Korvane\\RivazA\\List");
    TScriptedDialogProvider dialogs;
    // Declared after dialogs, so it is destroyed first, while the provider it refers to still
    // exists.
    TDialogProviderScope scope{dialogs};
    QTemporaryDir dir;
};

TEST_F(SampleLoginTest, WithoutSavedLoginsTheSampleIsAddedAndItsDatabaseAnswers)
{
    // The test does not make data/tavrimoor, so the call has to create the folders too.
    const QString file = dir.filePath("data/tavrimoor/sample.sqlite");
    QString error;
    ASSERT_TRUE(SampleLogin::AddWhenNoLogins(*loadedList(), file, &error)) << error.toStdString();

    // What another start reads back from the registry.
    const auto list = loadedList();
    ASSERT_EQ(list->Count(), 1);
    const TLoginItem *item = list->GetLoginItem(QStringLiteral("SQLite sample"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Protocol, "ODBC");
    EXPECT_EQ(item->Database, "DRIVER=SQLite3;Database=" + file);

    TDbConnection connection;
    TDbConnectionProperties props;
    // Only the database text is taken from the stored login; the protocol name is given in the
    // form the connection takes.
    props.Protocol = "odbc_w";
    props.Database = item->Database;
    connection.SetProperties(props);
    connection.Connect();
    TDbQuery query(&connection);
    // The inner join counts only orders whose customer exists, so 8 and 27 cover both tables and
    // the link between them.
    query.SetSQL("select count(*), sum(o.quantity) from orders o join customers c on "
                 "c.id = o.customer_id");
    query.Open();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 8);
    EXPECT_EQ(query.Fields(1)->AsInteger(), 27);
    // A *.part-* file left beside the database would mean that an unfinished copy was not cleaned
    // up.
    EXPECT_TRUE(QDir(dir.filePath("data/tavrimoor")).entryList({"*.part-*"}).isEmpty());
}

TEST_F(SampleLoginTest, ExistingLoginsAreLeftAloneAndNoSampleIsMade)
{
    {
        auto list = loadedList();
        auto own = new TLoginItem;
        own->SetKeyName("mine");
        own->Protocol = "PostgreSQL";
        own->Database = "//localhost/db";
        ASSERT_TRUE(list->Add(own));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(listPath));
    // The raw stored text is taken before the call, so a login that was rewritten is noticed as
    // well as one that was lost.
    const QString before = reg.ReadString("mine");
    const QString file = dir.filePath("sample.sqlite");
    EXPECT_FALSE(SampleLogin::AddWhenNoLogins(*loadedList(), file));
    EXPECT_FALSE(QFile::exists(file));
    const auto list = loadedList();
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(reg.GetValueNames(), QStringList{"mine"});
    EXPECT_EQ(reg.ReadString("mine"), before);
}

TEST_F(SampleLoginTest, AnExistingSampleFileIsKept)
{
    const QString file = dir.filePath("sample.sqlite");
    {
        // The block closes the file, and so writes its bytes out, before the sample is added.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // The login is still added and the call succeeds; "kept" is not a database, so unchanged bytes
    // show that the file was neither replaced nor filled.
    EXPECT_TRUE(SampleLogin::AddWhenNoLogins(*loadedList(), file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
}

} // namespace
