// Command-line parsing: switches with values, file arguments, quotes and lookups.
#include "foundation/cmdline/KVCLManager.h"

#include <gtest/gtest.h>

namespace {

TKVCLManager parse(const QStringList &args)
{
    return TKVCLManager(args);
}

TEST(CommandLine, SwitchValues)
{
    const struct
    {
        QString argument, name, value;
    } cases[] = {
        {R"(-u:"my login")", "U", "my login"},
        {R"(-u"my login")", "U", "my login"},
        {R"(-a:C:\scripts\run.sql)", "A", R"(C:\scripts\run.sql)"},
        {"-a:/home/me/run.sql", "A", "/home/me/run.sql"},
        {"-p:", "P", ""},
        {"-notheme", "NOTHEME", ""},
        {"-e:0A1B", "E", "0A1B"},
        {R"(-x:"a ""quoted"" word")", "X", R"(a "quoted" word)"},
        // Quotes come off only when the whole value is one quoted literal.
        {R"(-u:"a"b)", "U", R"("a"b)"},
    };
    for (const auto &c : cases) {
        const TKVCLManager cl = parse({c.argument});
        EXPECT_TRUE(cl.CLParamExists(c.name)) << c.argument.toStdString();
        EXPECT_EQ(cl.CLParamValue(c.name), c.value) << c.argument.toStdString();
        EXPECT_TRUE(cl.CLFileList.isEmpty());
    }
}

TEST(CommandLine, LookupIgnoresCaseAndPrefix)
{
    const TKVCLManager cl = parse({"-Ro", "--x", "-u:First", "-U:Second"});
    for (const QString lookup : {"-ro", "/ro", "ro", "RO", "-/-ro"})
        EXPECT_TRUE(cl.CLParamExists(lookup)) << lookup.toStdString();
    EXPECT_FALSE(cl.CLParamExists("-m"));
    EXPECT_EQ(cl.CLParamValue("-m"), "");
    // A name stored with a leading minus cannot be reached.
    EXPECT_TRUE(cl.ParamDict.contains("-X"));
    EXPECT_FALSE(cl.CLParamExists("--x"));
    EXPECT_FALSE(cl.CLParamExists("x"));
    // Passwords never reach the text kept for messages.
    const TKVCLManager secret = parse({"-u:me", "-p:hunter2", "-E\"0A1B\"", "-pretty"});
    EXPECT_EQ(secret.CLParamValue("p"), "hunter2");
    EXPECT_EQ(secret.FCommandLineString, "-u:me -p:*** -E:*** -pretty");
    // The later of two switches of one name wins.
    EXPECT_EQ(cl.CLParamValue("u"), "Second");
}

TEST(CommandLine, FileArguments)
{
    const TKVCLManager cl = parse({"-", "/", "a", "\"my file.sql\"", "my\"odd\".sql", "@start.sql",
                                   "/home/me/abs path.sql", "/ro", "\"\"", "", "rel/x.HWF",
                                   "\"part\"tail.sql", "\"say \"\"hi\"\".sql\""});
    EXPECT_EQ(cl.CLFileList,
              QStringList({"my file.sql", "my\"odd\".sql", "@start.sql", "/home/me/abs path.sql",
                           "/ro", "rel/x.HWF", "\"part\"tail.sql", "say \"hi\".sql"}));
    // On this platform a slash starts a path, never a switch.
    EXPECT_TRUE(cl.ParamDict.isEmpty());
}

TEST(CommandLine, OnlyARawCommandLineFlagsUnmatchedQuotes)
{
    // Split arguments come without the shell's quoting: a quote left in one is a character
    // of the argument.
    const TKVCLManager split = parse({"it\"s.sql", "-u:\"a", "b\"c\""});
    EXPECT_FALSE(split.CLError);
    EXPECT_EQ(split.CLFileList, QStringList({"it\"s.sql", "b\"c\""}));

    const struct
    {
        const char *line;
        bool error;
    } cases[] = {
        {R"(prog "a b" c)", false}, {R"(prog "a b c)", true}, {R"(prog -u:"x" "y)", true},
        {R"(prog it"s.sql)", true}, {"prog", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TKVCLManager(QString::fromUtf8(c.line)).CLError, c.error) << c.line;
}

TEST(CommandLine, SplitsTextLikeTheOriginalPlatform)
{
    EXPECT_EQ(TKVCLManager::SplitCommandLine(R"(prog.exe  -u:"my login" "" file.sql "a b.sql"	-x)"),
              QStringList({"prog.exe", R"(-u:"my login")", "file.sql", R"("a b.sql")", "-x"}));
    // Three quotes: the last stretch runs to the end of the line as one token.
    EXPECT_EQ(TKVCLManager::SplitCommandLine(R"(p "a" "b c d)"),
              QStringList({"p", R"("a")", R"("b c d)"}));

    const TKVCLManager cl(QStringLiteral(R"(prog -ro "my file.sql" -u"x y")"));
    EXPECT_TRUE(cl.CLParamExists("ro"));
    EXPECT_EQ(cl.CLParamValue("u"), "x y");
    EXPECT_EQ(cl.CLFileList, QStringList({"my file.sql"}));
}

TEST(CommandLine, ProcessWideInstance)
{
    // The test program runs without switches of its own.
    EXPECT_FALSE(CLManager()->CLParamExists("ro"));
    EXPECT_FALSE(CLManager()->MyExeName.isEmpty());
    EXPECT_TRUE(CLManager()->MyExePath.endsWith('/'));
    SetCLManager(std::make_unique<TKVCLManager>(QStringList{"-ro"}));
    EXPECT_TRUE(CLManager()->CLParamExists("ro"));
    SetCLManager(nullptr);
    EXPECT_FALSE(CLManager()->CLParamExists("ro"));
}

} // namespace
