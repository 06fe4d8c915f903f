// A later copy decides from its arguments whether to hand over, and sends file names the
// running copy can open from any folder.
#include "shell/instance/HandOverArguments.h"

#include <gtest/gtest.h>

namespace {

TEST(HandOverArguments, AnArgumentBeginningWithMinusSSkipsTheHandOver)
{
    const struct
    {
        QStringList arguments;
        bool skip;
    } cases[] = {
        {{}, false},
        {{"-s"}, true},
        {{"-S"}, true},
        {{"-sx"}, true},
        {{"a.sql", "-Skip"}, true},
        {{"-x", "a.sql"}, false},
        {{"s.sql"}, false},
        {{"/s"}, false}, // a path on this platform
        {{"-u:s"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HandOverArguments::HasSkipSwitch(c.arguments), c.skip)
            << c.arguments.join(' ').toStdString();
}

TEST(HandOverArguments, FileNamesAndTheStartScriptBecomeAbsoluteAgainstTheSendersFolder)
{
    const QString folder = QStringLiteral("/home/u/work");
    const struct
    {
        QString argument;
        QString sent;
    } cases[] = {
        {"a.sql", "/home/u/work/a.sql"},
        {"sub/b c.sql", "/home/u/work/sub/b c.sql"},
        {"../up.sql", "/home/u/work/../up.sql"},
        {"/abs/x.sql", "/abs/x.sql"},
        {"\"quoted name.sql\"", "/home/u/work/quoted name.sql"},
        {"@run.sql", "/home/u/work/@run.sql"},
        {"-a:s.sql", "-a:/home/u/work/s.sql"},
        {"-A\"my script.sql\"", "-a:/home/u/work/my script.sql"},
        {"-a:/abs/s.sql", "-a:/abs/s.sql"},
        {"-a", "-a"},
        {"-u:login", "-u:login"},
        {"-x", "-x"},
        {"x", "x"}, // one character: ignored by the parser, sent as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(HandOverArguments::MakeAbsolute({c.argument}, folder), QStringList{c.sent})
            << c.argument.toStdString();
}

} // namespace
