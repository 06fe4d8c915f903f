// ODBC connection-string attributes: splitting with braces and blanks, and removing one by name
// so that nothing of its value is left behind.
#include "foundation/strings/ConnectAttributes.h"

#include <gtest/gtest.h>

TEST(ConnectAttributes, SplitsBracesBlanksAndEscapes)
{
    const QList<TConnectAttribute> a =
        SplitConnectAttributes(" DSN = a ;DRIVER={SQL Server};PWD= {se;c}}r}}et};Flag;=x;LAST=1");
    ASSERT_EQ(a.size(), 6);
    EXPECT_EQ(a[0].Name, "DSN");
    EXPECT_EQ(a[0].Value, " a ");
    EXPECT_EQ(a[1].Name, "DRIVER");
    EXPECT_EQ(a[1].Value, "SQL Server");
    EXPECT_EQ(a[2].Name, "PWD");
    EXPECT_EQ(a[2].Value, "se;c}r}et");
    EXPECT_EQ(a[3].Name, "Flag");
    EXPECT_EQ(a[3].Value, "");
    EXPECT_EQ(a[4].Name, "");
    EXPECT_EQ(a[5].Name, "LAST");
    EXPECT_EQ(a[5].Start, 57);
    EXPECT_EQ(a[5].End, 63);
}

TEST(ConnectAttributes, RemovesEveryPasswordWhole)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"DSN=a;UID=u;PWD=secret;X=1", "DSN=a;UID=u;X=1"},
        {"DSN=a;pwd=s1;Pwd=s2", "DSN=a;"},
        {"PWD=x", ""},
        {"DSN=a; PwD=x;UID=u", "DSN=a;UID=u"},
        {"DSN=a;OLDPWD=keep;PWD=x", "DSN=a;OLDPWD=keep;"},
        // A braced value may hold ";" and "}}".
        {"DSN=a;PWD={se;cret};UID=u", "DSN=a;UID=u"},
        {"PWD={a}}b;c=d};UID=u", "UID=u"},
        {"DSN=a;PWD= {x;y} ;UID=u", "DSN=a;UID=u"},
        // Blanks around the name.
        {"DSN=a;PWD = secret;UID=u", "DSN=a;UID=u"},
        {"DSN=a;  pwd=secret", "DSN=a;"},
        // A brace never closed hides whatever follows: all of it goes.
        {"DSN=a;PWD={open;UID=u", "DSN=a;"},
        // Inside another attribute's braces "PWD=" is text of that value.
        {"DRIVER={x;PWD=y};UID=u", "DRIVER={x;PWD=y};UID=u"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoveConnectAttribute(c.in, "PWD"), c.out) << c.in;
}
