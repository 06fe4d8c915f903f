/*
 * Reads registry strings back through ReadRegStringValue and checks when the caller's default is
 * used. One key under the current user is filled first, inside its own scope so that the registry
 * object is gone before the reads begin.
 */
#include "foundation/strings/RegistryRead.h"

#include <gtest/gtest.h>

TEST(StringsRegistryRead, DefaultEmptyOrText)
{
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Korvane\\Special"), true));
        registry.WriteString(QStringLiteral("Text"), QStringLiteral("yes"));
        registry.WriteString(QStringLiteral("Empty"), QString());
        // A zero character inside the text ends the value on reading: only "ab" comes back.
        registry.WriteString(QStringLiteral("Cut"), QStringLiteral("ab") + QChar(0) + u'c');
        registry.WriteInteger(QStringLiteral("Number"), 10);
    }
    const QString key = QStringLiteral("Software\\Korvane\\Special");
    const QString dflt = QStringLiteral("default");
    struct Case
    {
        TRegRoot root;
        QString subKey;
        const char *name;
        QString expected;
    };
    // The default stands in for a missing value or key only. An empty string and a number both
    // read as empty text. A leading backslash and the case of the value name make no difference.
    const Case cases[] = {
        {HKEY_CURRENT_USER, key, "Text", QStringLiteral("yes")},
        {HKEY_CURRENT_USER, u'\\' + key, "text", QStringLiteral("yes")},
        {HKEY_CURRENT_USER, key, "Empty", QString()},
        {HKEY_CURRENT_USER, key, "Cut", QStringLiteral("ab")},
        {HKEY_CURRENT_USER, key, "Number", QString()},
        {HKEY_CURRENT_USER, key, "Missing", dflt},
        {HKEY_CURRENT_USER, key + QStringLiteral("\\None"), "Text", dflt},
        {HKEY_LOCAL_MACHINE, key, "Text", dflt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadRegStringValue(c.root, c.subKey, QString::fromLatin1(c.name), dflt),
                  c.expected)
            << c.subKey.toStdString() << " " << c.name;
}
