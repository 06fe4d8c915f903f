#include "platform/registry/Registry.h"
#include "platform/files/ReplacingFile.h"
#include "platform/registry/RegistryBatch.h"
#include "platform/registry/RegistryFormat.h"
#include "platform/registry/RegistryHive.h"

#include "support/RegistryEditedElsewhere.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

QString userFile()
{
    return TRegistry::HiveFileName(HKEY_CURRENT_USER);
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file the way another running copy does: a new file renamed over the old one.
void replaceFile(const QString &name, const QByteArray &data)
{
    QSaveFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    ASSERT_TRUE(f.commit());
}

QStringList damagedCopies()
{
    const QFileInfo info(userFile());
    return QDir(info.absolutePath()).entryList({info.fileName() + ".damaged-*"}, QDir::Files);
}

TEST(Registry, ValuesRoundTripThroughTheFileWithEscapes)
{
    const QString nul(QChar(0));
    const QList<QPair<QString, QString>> texts = {
        {"Path", "C:\\Program Files\\x"},
        {"Quote", "say \"hi\""},
        {"Lines", "one\r\ntwo\nthree"},
        {"Nul", "a" + nul + "b"},
        {"Unicode", QString::fromUtf8("Grüße €")},
        {"@", "at sign name"},
        {"Name \"with\" \\ quotes", "v"},
        {"", "default value"},
        {"Empty", ""},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Korvane\\Escapes", true));
    for (const auto &[name, value] : texts)
        reg.WriteString(name, value);
    reg.WriteInteger("Count", 10);
    reg.WriteInteger("Negative", -2);

    const QByteArray file = readFile(userFile());
    EXPECT_TRUE(file.startsWith("Windows Registry Editor Version 5.00\n\n;"));
    EXPECT_TRUE(file.contains("\n\n[HKEY_CURRENT_USER\\Software]\n"));
    EXPECT_TRUE(file.endsWith("\n\n; End of file\n"));
    EXPECT_TRUE(file.contains("\n[HKEY_CURRENT_USER\\Software\\Korvane\\Escapes]\n"));
    EXPECT_TRUE(file.contains("\n\"Quote\"=\"say \\\"hi\\\"\"\n"));
    EXPECT_TRUE(file.contains("\n\"Path\"=\"C:\\\\Program Files\\\\x\"\n"));
    EXPECT_TRUE(file.contains("\n\"Count\"=dword:0000000a\n"));
    EXPECT_TRUE(file.contains("\n\"Negative\"=dword:fffffffe\n"));
    EXPECT_TRUE(file.contains("\n@=\"default value\"\n"));
    EXPECT_TRUE(file.contains("\n\"@\"=\"at sign name\"\n"));
    EXPECT_FALSE(file.startsWith("\xEF\xBB\xBF"));

    // What another process reads from the file.
    const TRegParseResult parsed = ParseRegistryText(file, "HKEY_CURRENT_USER");
    EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.join("; ").toStdString();
    const TRegKeyNode *key = parsed.root.find({"Software", "Korvane", "Escapes"});
    ASSERT_NE(key, nullptr);
    for (const auto &[name, value] : texts) {
        const TRegValueData *data = key->value(name);
        ASSERT_NE(data, nullptr) << name.toStdString();
        EXPECT_EQ(data->text(), value) << name.toStdString();
        EXPECT_EQ(reg.ReadString(name), value);
    }
    EXPECT_EQ(reg.ReadInteger("Count"), 10);
    EXPECT_EQ(reg.ReadInteger("Negative"), -2);
    EXPECT_EQ(QFileInfo(userFile()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

// Every form a value line may take reads to the same text, and a rewrite writes it in the one
// form the writer makes (plain ASCII lines are read straight from the file's bytes, the others
// decoded first: both must agree).
TEST(Registry, EveryFormOfAValueLineReadsAndRewritesAlike)
{
    struct Case
    {
        const char *line;    // as the file holds it
        const char *name;    // the value's name
        QString text;        // what it reads as
        const char *written; // its line in a rewrite
    };
    const QString nul(QChar(0));
    const Case cases[] = {
        {R"("plain"="text, with = and ;")", "plain", "text, with = and ;",
         R"("plain"="text, with = and ;")"},
        {R"("esc"="a\\b\"c\nd\re\0f")", "esc", "a\\b\"c\nd\re" + nul + "f",
         R"("esc"="a\\b\"c\nd\re\0f")"},
        {R"("unknown"="a\qb")", "unknown", "a\\qb", R"("unknown"="a\\qb")"},
        {"\t  \"indented\"=\"v\"  \t", "indented", "v", R"("indented"="v")"},
        {"\"cr\"=\"v\"\r", "cr", "v", R"("cr"="v")"},
        {"\"rawcr\"=\"a\rb\"", "rawcr", "a\rb", R"("rawcr"="a\rb")"},
        {"\"utf8\"=\"Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC\"", "utf8", QString::fromUtf8("Grüße €"),
         "\"utf8\"=\"Gr\xC3\xBC\xC3\x9F""e \xE2\x82\xAC\""},
        {"\"nbsp\"=\"v\"\xC2\xA0", "nbsp", "v", R"("nbsp"="v")"},
        {R"("na\"me"="v")", "na\"me", "v", R"("na\"me"="v")"},
        {R"("empty"="")", "empty", "", R"("empty"="")"},
        {R"(@="default")", "", "default", R"(@="default")"},
        // The later of two lines naming one value holds, name and all.
        {R"("Twice"="first")", "TWICE", "second", R"("TWICE"="second")"},
        {R"("TWICE"="second")", "TWICE", "second", nullptr},
    };
    QByteArray file = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Forms]\n";
    for (const Case &c : cases)
        file += QByteArray(c.line) + "\n";
    const TRegParseResult parsed = ParseRegistryText(file, "HKEY_CURRENT_USER");
    EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.join("; ").toStdString();
    const TRegKeyNode *key = parsed.root.find({"Forms"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values.size(), std::size(cases) - 1);
    const QByteArray rewritten = FormatRegistryText(parsed.root, "HKEY_CURRENT_USER");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TRegValueData *value = key->value(QString::fromUtf8(c.name));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->name, QString::fromUtf8(c.name));
        EXPECT_EQ(value->text(), c.text);
        if (c.written)
            EXPECT_TRUE(rewritten.contains("\n" + QByteArray(c.written) + "\n"))
                << rewritten.toStdString();
    }
    // Lines that do not read, whichever reader takes them.
    for (const char *bad : {R"("a" ="b")", R"("a"="b" x)", R"("a"="b)",
                            R"("a"="b\")", "\"a\"=\"b\"\xA0"}) {
        SCOPED_TRACE(bad);
        const QByteArray text =
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Bad]\n" +
            QByteArray(bad) + "\n";
        const TRegParseResult r = ParseRegistryText(text, "HKEY_CURRENT_USER");
        EXPECT_FALSE(r.errors.isEmpty());
        const TRegKeyNode *node = r.root.find({"Bad"});
        EXPECT_TRUE(!node || node->values.empty());
    }
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirCase)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\CaseTest\\MixedKey", true));
    reg.WriteString("MyValue", "one");
    reg.WriteString("MYVALUE", "two");
    EXPECT_EQ(reg.GetValueNames(), QStringList{"MyValue"});
    EXPECT_EQ(reg.ReadString("myvalue"), "two");
    EXPECT_TRUE(reg.ValueExists("MYVALUE"));

    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\casetest", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"MixedKey"});
    ASSERT_TRUE(reg.OpenKey("mixedkey", false)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\casetest\\mixedkey");
    EXPECT_EQ(reg.ReadString("MyValue"), "two");
}

// A key of 100,000 values (a long pair list) reads in well under a second on a quiet machine;
// a lookup that walks the key made it minutes. Names still ignore case and keep it, the file
// keeps its order, and lookups stay right after a value in the middle goes.
TEST(Registry, AKeyOfManyValuesIsReadByNameInLinearTime)
{
    constexpr int count = 100000;
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\ManyValues]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"v" + QByteArray::number(i) + "\"\n";
    replaceFile(userFile(), text);

    QElapsedTimer timer;
    timer.start();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\ManyValues", false));
    const QStringList names = reg.GetValueNames();
    ASSERT_EQ(names.size(), count);
    int found = 0;
    for (int i = 0; i < count; i += 1) {
        if (reg.ReadString(names.at(i).toUpper()) == "v" + QString::number(i))
            ++found;
    }
    const qint64 elapsedMs = timer.elapsed();
    EXPECT_EQ(found, count);
    EXPECT_LT(elapsedMs, 20000);

    EXPECT_TRUE(reg.DeleteValue("VALUE50000"));
    reg.WriteString("value70000", "changed");
    reg.WriteString("Added", "last");
    EXPECT_EQ(reg.ReadString("value50001"), "v50001");
    EXPECT_FALSE(reg.ValueExists("Value50000"));
    const QStringList after = reg.GetValueNames();
    ASSERT_EQ(after.size(), count);
    EXPECT_EQ(after.at(49999), "Value49999");
    EXPECT_EQ(after.at(50000), "Value50001");
    EXPECT_EQ(after.at(69999), "Value70000"); // its case as first written
    EXPECT_EQ(after.last(), "Added");
    const QByteArray written = readFile(userFile());
    EXPECT_TRUE(written.contains("\"Value70000\"=\"changed\"\n\"Value70001\""));
    EXPECT_TRUE(written.contains("\"Value99999\"=\"v99999\"\n\"Added\"=\"last\""));
}

TEST(Registry, KeysValuesAndTypeErrors)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Ops", false));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Ops"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Ops\\Sub\\Deeper", true));
    reg.WriteInteger("Number", 5);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Ops", false));
    reg.WriteString("Text", "t");
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_TRUE(reg.KeyExists("Sub\\Deeper"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Ops\\Sub"));
    EXPECT_EQ(reg.GetDataType("Text"), rdString);
    EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
    EXPECT_EQ(reg.ReadString("Missing"), "");

    ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", false));
    reg.WriteString("Text2", "2");
    EXPECT_EQ(reg.GetDataType("Number"), rdInteger);
    // A value of the wrong type never raises at a caller that forgets to look: it reads as
    // missing and is named once among the warnings.
    ClearRegistryWarnings();
    EXPECT_EQ(reg.ReadString("Number"), "");
    EXPECT_EQ(reg.ReadString("Number"), "");
    EXPECT_EQ(reg.ReadInteger("Text2"), 0);
    QString text = "kept";
    EXPECT_FALSE(reg.ReadText("Number", text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(reg.ReadTextValues().size(), 1);
    const QStringList told = RegistryWarnings();
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("\"Number\"") && told[0].contains("not a text value"));
    EXPECT_TRUE(told[1].contains("\"Text2\"") && told[1].contains("not a number"));
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    EXPECT_TRUE(reg.DeleteValue("NUMBER"));
    EXPECT_FALSE(reg.DeleteValue("Number"));

    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Ops"));
    EXPECT_THROW(reader.WriteString("Text", "x"), ERegistryException);
    EXPECT_EQ(reader.ReadString("Text"), "t");

    EXPECT_TRUE(reg.DeleteKey("\\Software\\Ops"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Ops"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Ops\\Sub\\Deeper"));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Ops"));
}

TEST(Registry, ReadsSeeOtherWritersAndKeepUnknownTypes)
{
    ClearRegistryWarnings(); // the earlier tests' warnings stay in the process
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Shared", true));
    reg.WriteString("Mine", "1");

    // Another copy replaces the file, with CR LF line ends and a value type this layer does
    // not interpret.
    replaceFile(userFile(), "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Shared]\r\n"
                            "\"Mine\"=\"1\"\r\n"
                            "\"Theirs\"=\"2\"\r\n"
                            "\"Blob\"=hex:01,02,\\\r\n  03\r\n\r\n");
    EXPECT_EQ(reg.ReadString("Theirs"), "2");
    EXPECT_EQ(reg.GetDataType("Blob"), rdBinary);
    EXPECT_EQ(reg.ReadString("Blob"), ""); // named among the warnings

    reg.WriteString("Mine", "3");
    const QByteArray file = readFile(userFile());
    EXPECT_TRUE(file.contains("\"Theirs\"=\"2\"\n")) << file.constData();
    EXPECT_TRUE(file.contains("\"Blob\"=hex:01,02,\\\n  03\n")) << file.constData();
    EXPECT_EQ(RegistryWarnings().size(), 1);
}

TEST(Registry, DamagedFileIsKeptAsideAndTheGoodPartGoesOn)
{
    struct Case
    {
        const char *what;
        QByteArray content;
        bool keepsGood;
    };
    const QByteArray good = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Dmg]\n\"Good\"=\"yes\"\n";
    const Case cases[] = {
        {"truncated inside a value", good + "\"Cut\"=\"half a val", true},
        {"garbled line", good + "\x01\x02garbage here\n\"After\"=\"x\"\n", true},
        {"invalid UTF-8", good + "\"Bad\"=\"\xC3\x28\"\n", true},
        {"no header", "[HKEY_CURRENT_USER\\Software\\Dmg]\n\"Good\"=\"yes\"\n", true},
        {"binary junk", QByteArray("\x00\xFF\xFE junk", 8), false},
    };
    int copies = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearRegistryWarnings();
        replaceFile(userFile(), c.content);
        TRegistry reg;
        const bool opened = reg.OpenKey("\\Software\\Dmg", false);
        EXPECT_EQ(opened, c.keepsGood);
        if (c.keepsGood) {
            EXPECT_EQ(reg.ReadString("Good"), "yes");
        }
        EXPECT_EQ(RegistryWarnings().size(), 1);
        const QStringList aside = damagedCopies();
        ASSERT_EQ(aside.size(), ++copies);
        bool original = false;
        for (const QString &name : aside)
            original |= readFile(QFileInfo(userFile()).absolutePath() + "/" + name) == c.content;
        EXPECT_TRUE(original) << "the damaged file must be kept as it was";

        // The program goes on: the rewritten file is clean and writable.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Dmg", true));
        reg.WriteString("Later", "ok");
        EXPECT_TRUE(ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER").errors.isEmpty());
        EXPECT_EQ(RegistryWarnings().size(), 1);
    }
}

// Files made to stall or mislead the reader: each is kept aside with the one warning, promptly,
// and the program goes on with the rest, writing a clean file no larger than needed.
TEST(Registry, HostileFileIsKeptAsideQuicklyAndTheGoodPartGoesOn)
{
    const QByteArray good = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Dmg]\n\"Good\"=\"yes\"\n";
    QByteArray deep = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 20000; ++i)
        deep += "\\a";
    deep += "]\n\"V\"=\"x\"\n";
    // One line that runs past the file's limit: the lines before it are read.
    const QByteArray huge = good + "\"Huge\"=\"" + QByteArray(kMaxRegistryFileBytes, 'v') + "\"\n";
    struct Case
    {
        const char *what;
        QByteArray content;
        bool keepsGood;
    };
    const QByteArray keyLine = "[HKEY_CURRENT_USER\\Software\\";
    const Case cases[] = {
        {"key nested 20,000 levels deep", good + deep, true},
        {"key nested one level too deep",
         good + "[HKEY_CURRENT_USER" + QByteArray("\\a").repeated(kMaxRegistryKeyDepth + 1) + "]\n",
         true},
        {"value line beyond the limit",
         good + "\"Big\"=\"" + QByteArray(kMaxRegistryLineChars + 1, 'x') + "\"\n", true},
        {"file beyond the limit", huge, true},
        {"NUL in a key name", good + keyLine + "Nu" + QByteArray(1, '\0') + "l]\n\"V\"=\"x\"\n",
         true},
        {"control character in a key name", good + keyLine + "Ctl\x01]\n\"V\"=\"x\"\n", true},
        {"key name over 255 characters", good + keyLine + QByteArray(256, 'n') + "]\n", true},
        {"empty name inside a key path", good + keyLine + "\\Gap]\n\"V\"=\"x\"\n", true},
        {"key path ending in a backslash", good + keyLine + "Trail\\]\n\"V\"=\"x\"\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearRegistryWarnings();
        const qsizetype copiesBefore = damagedCopies().size();
        replaceFile(userFile(), c.content);
        QElapsedTimer clock;
        clock.start();
        TRegistry reg;
        EXPECT_EQ(reg.OpenKeyReadOnly("\\Software\\Dmg") && reg.ReadString("Good") == "yes",
                  c.keepsGood);
        // No key of the hostile line was made, under any name.
        TRegistry tree;
        EXPECT_EQ(tree.GetKeyNames(), c.keepsGood ? QStringList{"Software"} : QStringList());
        if (c.keepsGood && tree.OpenKeyReadOnly("\\Software"))
            EXPECT_EQ(tree.GetKeyNames(), QStringList{"Dmg"});
        EXPECT_EQ(RegistryWarnings().size(), 1);
        ASSERT_EQ(damagedCopies().size(), copiesBefore + 1);

        // The program goes on: a write lands in a clean file that holds only what was read.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Dmg", true));
        reg.WriteString("Later", "ok");
        EXPECT_LT(clock.elapsed(), 20000);
        const QByteArray written = readFile(userFile());
        EXPECT_TRUE(ParseRegistryText(written, "HKEY_CURRENT_USER").errors.isEmpty());
        EXPECT_LT(written.size(), 4096);
        EXPECT_EQ(RegistryWarnings().size(), 1);
    }
}

// Keys the file could not give back are never made.
TEST(Registry, KeysBeyondTheFilesLimitsAreNotCreated)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\" + QString(256, u'k'), true));
    EXPECT_TRUE(reg.OpenKey("\\Software\\" + QString(255, u'k'), true));
    EXPECT_FALSE(
        reg.OpenKey("\\" + QStringLiteral("d\\").repeated(kMaxRegistryKeyDepth + 1), true));
    EXPECT_TRUE(reg.OpenKey("\\" + QStringLiteral("d\\").repeated(kMaxRegistryKeyDepth), true));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\x") + QChar(0x7F), true));
    EXPECT_TRUE(ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER").errors.isEmpty());
}

// What the writer stores, the reader reads back: a value whose line would pass the reader's
// limit is refused (it was written, then refused on reading, with the values around it), one
// just within it is stored; the file keeps reading without errors. Escapes count: a value of
// backslashes takes twice its length.
TEST(Registry, WritesStopAtTheReadersLimits)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Limits", true));
    reg.WriteString("Kept", "yes");
    const qsizetype room = kMaxRegistryLineChars - QStringLiteral("\"Fits\"=\"\"").size();
    struct Case
    {
        QString text;
        bool stored;
    };
    for (const Case &c : {Case{QString(1100000, u'x'), false}, Case{QString(room, u'x'), true},
                          Case{QString(room + 1, u'x'), false},
                          Case{QString(room / 2 + 1, u'\\'), false}}) {
        SCOPED_TRACE(c.text.size());
        ClearRegistryWarnings();
        if (c.stored) {
            reg.WriteString("Fits", c.text);
            EXPECT_TRUE(RegistryWarnings().isEmpty());
        } else {
            EXPECT_THROW(reg.WriteString("Fits", c.text), ERegistryException);
            ASSERT_EQ(RegistryWarnings().size(), 1);
            EXPECT_TRUE(RegistryWarnings().first().contains("more than the 1048576"));
        }
        const TRegParseResult parsed =
            ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER");
        EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.join("; ").toStdString();
        const TRegKeyNode *key = parsed.root.find({"Software", "Limits"});
        ASSERT_NE(key, nullptr);
        EXPECT_NE(key->value("Kept"), nullptr);
        EXPECT_EQ(key->value("Fits") != nullptr, c.stored);
        reg.DeleteValue("Fits");
    }
}

// Of a file past the size limit, the lines that lie whole within it are read (a key cut short
// keeps its values within the limit); the rest is an error. A tree that would format past the
// limit is not formatted.
TEST(Registry, AnOversizedFileKeepsTheKeysWithinTheLimit)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Logins]\n";
    for (int i = 0; i < 1000; ++i)
        text += "\"L" + QByteArray::number(i) + "\"=\"login " + QByteArray::number(i) + "\"\n";
    text += "\n[HKEY_CURRENT_USER\\Big]\n";
    for (int i = 0; i < 40; ++i)
        text += "\"V" + QByteArray::number(i) + "\"=\"" + QByteArray(1000000, 'v') + "\"\n";
    text += "\n[HKEY_CURRENT_USER\\After]\n\"A\"=\"a\"\n";
    ASSERT_GT(text.size(), kMaxRegistryFileBytes);
    const TRegParseResult parsed = ParseRegistryText(text, "HKEY_CURRENT_USER");
    ASSERT_EQ(parsed.errors.size(), 1);
    EXPECT_TRUE(parsed.errors.first().contains("larger than 32 MB"));
    const TRegKeyNode *logins = parsed.root.find({"Logins"});
    ASSERT_NE(logins, nullptr);
    EXPECT_EQ(logins->values.size(), 1000u);
    qsizetype within = 0; // the values of "Big" whose line feed lies within the limit
    for (int i = 0; i < 40; ++i) {
        const QByteArray line = "\"V" + QByteArray::number(i) + "\"=";
        if (text.indexOf('\n', text.indexOf(line)) < kMaxRegistryFileBytes)
            ++within;
    }
    ASSERT_GT(within, 0);
    ASSERT_LT(within, 40);
    const TRegKeyNode *cut = parsed.root.find({"Big"});
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(qsizetype(cut->values.size()), within);
    EXPECT_EQ(parsed.root.find({"After"}), nullptr);

    TRegKeyNode big = parsed.root;
    TRegKeyNode &key = big.ensureChild("Big");
    for (int i = 0; i < 40; ++i)
        key.ensureValue("V" + QString::number(i)).setText(QString(1000000, u'v'));
    QString problem;
    EXPECT_TRUE(FormatRegistryText(big, "HKEY_CURRENT_USER", &problem).isEmpty());
    EXPECT_TRUE(problem.contains("past the 32 MB")) << problem.toStdString();
}

// A file cut at a line end still parses; the closing line tells that it is incomplete.
TEST(Registry, CutShortFileIsKeptAsideAndReported)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Cut", true));
    for (int i = 0; i < 4; ++i)
        reg.WriteString("V" + QString::number(i), QString::number(i));
    const QByteArray whole = readFile(userFile());
    ASSERT_TRUE(whole.endsWith("; End of file\n"));
    TakeRegistryWarnings();

    // Every cut at a line end from the end of the opening comment line on, and one inside the
    // closing line.
    const qsizetype opening = whole.indexOf("\n;") + 1;
    QList<qsizetype> cuts;
    for (qsizetype at = whole.indexOf('\n', opening) + 1; at < whole.size();
         at = whole.indexOf('\n', at) + 1)
        cuts << at;
    cuts << whole.size() - 5;
    ASSERT_GE(cuts.size(), 8);

    for (const qsizetype cut : cuts) {
        const QByteArray content = whole.left(cut);
        SCOPED_TRACE(content.right(30).toStdString());
        const qsizetype copiesBefore = damagedCopies().size();
        replaceFile(userFile(), content);
        TRegistry reader;
        for (int i = 0; i < 4; ++i) {
            const QString name = "V" + QString::number(i);
            const bool kept = content.contains("\"" + name.toUtf8() + "\"=");
            EXPECT_EQ(reader.OpenKeyReadOnly("\\Software\\Cut") && reader.ValueExists(name), kept);
        }
        const QStringList warnings = TakeRegistryWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains("cut short")) << warnings.first().toStdString();
        EXPECT_TRUE(TakeRegistryWarnings().isEmpty());
        const QStringList aside = damagedCopies();
        ASSERT_EQ(aside.size(), copiesBefore + 1);
        bool original = false;
        for (const QString &name : aside)
            original |= readFile(QFileInfo(userFile()).absolutePath() + "/" + name) == content;
        EXPECT_TRUE(original);
        // The file was written anew, complete.
        EXPECT_TRUE(ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER").errors.isEmpty());
    }

    // The complete file reads clean, and so does a file without the comment lines (an older
    // build's), even where nothing can tell that it was cut.
    replaceFile(userFile(), whole);
    TRegistry reader;
    EXPECT_EQ(reader.OpenKeyReadOnly("\\Software\\Cut") ? reader.ReadString("V3") : "", "3");
    replaceFile(userFile(), "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Cut]\n\"V0\"=\"old\"\n");
    EXPECT_EQ(reader.OpenKeyReadOnly("\\Software\\Cut") ? reader.ReadString("V0") : "", "old");
    EXPECT_TRUE(TakeRegistryWarnings().isEmpty());
}

TEST(Registry, WriteRemovesTemporaryFilesOfDeadWriters)
{
    QProcess gone;
    gone.start("/bin/true", {});
    ASSERT_TRUE(gone.waitForStarted(30000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(30000));

    const QString leftover = userFile() + ".tmp-" + QString::number(deadPid) + "-3";
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a whole copy of the hive");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Leftovers", true));
    reg.WriteString("Any", "write");
    EXPECT_FALSE(QFile::exists(leftover));
    const QFileInfo info(userFile());
    EXPECT_TRUE(QDir(info.absolutePath()).entryList({info.fileName() + ".tmp-*"}).isEmpty());
}

// The new content is readable by the owner only until it has replaced the file.
TEST(ReplacingFile, TemporaryFileIsPrivateUntilItTakesThePlaceOfTheFile)
{
    const QString folder = QFileInfo(userFile()).absolutePath();
    const QString target = folder + "/replaced.txt";
    const auto temporaries = [&] { return QDir(folder).entryList({"replaced.txt.tmp-*"}); };
    const mode_t mask = ::umask(0);
    for (const auto kind : {TReplacingFile::NamedOnly, TReplacingFile::UnnamedWherePossible}) {
        SCOPED_TRACE(int(kind));
        TReplacingFile file(target, 0644, kind);
        QString error;
        ASSERT_TRUE(file.Open(&error)) << error.toStdString();
        struct stat st = {};
        ASSERT_EQ(::fstat(file.Handle(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (kind == TReplacingFile::NamedOnly) {
            EXPECT_EQ(temporaries(), QStringList{QFileInfo(file.TempName()).fileName()});
        } else if (file.TempName().isEmpty()) {
            EXPECT_TRUE(temporaries().isEmpty()); // nothing a killed writer could leave
        }
        ASSERT_TRUE(file.Write("new " + QByteArray::number(int(kind)), &error));
        ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
        EXPECT_EQ(readFile(target), "new " + QByteArray::number(int(kind)));
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_TRUE(temporaries().isEmpty());
    }
    ::umask(mask);

    {
        TReplacingFile abandoned(target, 0644, TReplacingFile::NamedOnly);
        QString error;
        ASSERT_TRUE(abandoned.Open(&error));
        ASSERT_TRUE(abandoned.Write("half", &error));
    }
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_TRUE(readFile(target).startsWith("new "));
}

TEST(Registry, MachineRootIsItsOwnFile)
{
    TRegistry machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey("\\Software\\Korvane\\Special", true));
    machine.WriteString("NoOptions", "1");
    TRegistry user;
    EXPECT_FALSE(user.KeyExists("\\Software\\Korvane\\Special"));
    EXPECT_TRUE(
        readFile(TRegistry::HiveFileName(HKEY_LOCAL_MACHINE))
            .contains("[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Special]\n\"NoOptions\"=\"1\"\n"));
}

// A copy notes what it took for a value when it started (its default where it read none) and
// writes that back at its end; another copy stored the value meanwhile. The other copy's value
// stands, also where this copy read none; what this copy's user chose is written, and so is
// the default where the value is still missing.
TEST(Registry, WritingBackWhatACopyTookNeverReplacesAnotherCopysLaterValue)
{
    const struct
    {
        const char *Stored, *Theirs, *Written, *Expected;
    } cases[] = {
        {nullptr, "theirs", "default", "theirs"}, // read as missing, the default written back
        {nullptr, "theirs", "chosen", "chosen"},  // the user's own choice
        {nullptr, nullptr, "default", "default"}, // still missing: the default is stored
        {"old", "theirs", "default", "theirs"},   // read, taken as the default
        {"old", "theirs", "old", "theirs"},       // read and written back as it was
        {"old", "old", "default", "default"},     // no other copy: taken and stored
    };
    const auto file = [](const QString &key, const char *value) {
        QByteArray text = "Windows Registry Editor Version 5.00\n\n";
        if (value)
            text += "[HKEY_CURRENT_USER\\" + key.toUtf8() + "]\n\"Name\"=\"" + value + "\"\n\n";
        return text;
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString key = QStringLiteral("Software\\Taken%1").arg(++n);
        SCOPED_TRACE(key.toStdString());
        replaceFile(userFile(), file(key, c.Stored));
        // This copy's start: reads the value, takes its default when it is missing or when
        // what it holds is not to be used.
        TRegistry start;
        QString text;
        const bool read = start.OpenKeyReadOnly("\\" + key) && start.ReadText("Name", text);
        EXPECT_EQ(read, c.Stored != nullptr);
        start.NoteTakenText("\\" + key, "Name", "default");

        replaceFile(userFile(), file(key, c.Theirs));
        TRegistry end;
        ASSERT_TRUE(end.OpenKey("\\" + key, true));
        end.WriteString("Name", c.Written);
        TRegistryHive::FlushGatheredWrites();
        const TRegParseResult parsed = ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER");
        const TRegKeyNode *node = parsed.root.find(key.split('\\'));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->value("Name"), nullptr);
        EXPECT_EQ(node->value("Name")->text().toStdString(), c.Expected);
    }
}

// A value written from what this copy read of it long before (a saved login read when its
// window opened): it lands only where the value still holds that, whether another copy's
// change came before the write was made, while it waited for the file's lock, or while it
// waited in a batch. Otherwise nothing is written, the other copy's value stands and the user
// is told.
TEST(Registry, AReplacedValueLandsOnlyWhereItStillHoldsWhatThisCopyRead)
{
    struct Case
    {
        const char *Read, *Theirs, *Written; // null: no value, or (Written) a deletion
        const char *Expected;
        bool Lands;
    };
    const Case cases[] = {
        {"a", "a", "b", "b", true},             // unchanged since: written
        {"a", "t", "b", "t", false},            // changed by another copy
        {"a", nullptr, "b", nullptr, false},    // deleted by another copy: never brought back
        {nullptr, nullptr, "b", "b", true},     // still missing: stored
        {nullptr, "t", "b", "t", false},        // stored meanwhile by another copy
        {"a", "a", nullptr, nullptr, true},     // deleted as read
        {"a", "t", nullptr, "t", false},        // changed since: not deleted
        {"a", nullptr, nullptr, nullptr, true}, // deleted by both
    };
    const auto file = [](const QString &key, const char *value) {
        QByteArray text =
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + key.toUtf8() + "]\n";
        if (value)
            text += "\"Name\"=\"" + QByteArray(value) + "\"\n";
        return text + "\n";
    };
    const auto optional = [](const char *text) {
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    TRegistry().CreateKey("\\Software\\LockFileMade");
    int n = 0;
    for (const char *when : {"before", "waiting for the lock", "in a batch"}) {
        for (const Case &c : cases) {
            const QString key = QStringLiteral("Software\\Replaced%1").arg(++n);
            SCOPED_TRACE(std::string(when) + " " + key.toStdString());
            ClearRegistryWarnings();
            const bool before = QByteArray(when) == "before";
            replaceFile(userFile(), file(key, before ? c.Theirs : c.Read));
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\" + key, false));
            bool landed = false;
            if (QByteArray(when) == "in a batch") {
                TRegistryBatch batch;
                landed = reg.ReplaceString("Name", optional(c.Read), optional(c.Written));
                replaceFile(userFile(), file(key, c.Theirs));
            } else if (before) {
                landed = reg.ReplaceString("Name", optional(c.Read), optional(c.Written));
            } else {
                const QByteArray theirs = file(key, c.Theirs);
                RegistryEditedElsewhere other([&](QByteArray &f) { f = theirs; }, 300);
                landed = reg.ReplaceString("Name", optional(c.Read), optional(c.Written));
            }
            // A batched write is made at once and meets the other copy's when it is written.
            if (QByteArray(when) != "in a batch")
                EXPECT_EQ(landed, c.Lands);
            const TRegParseResult parsed =
                ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER");
            const TRegKeyNode *node = parsed.root.find(key.split('\\'));
            const TRegValueData *value = node ? node->value("Name") : nullptr;
            EXPECT_EQ(value ? value->text().toStdString() : "(none)",
                      c.Expected ? c.Expected : "(none)");
            EXPECT_EQ(RegistryWarnings().join('\n').contains("was not written: another running "
                                                             "copy changed or deleted it"),
                      !c.Lands)
                << RegistryWarnings().join('\n').toStdString();
        }
    }
}

TEST(Registry, BatchWritesOnceOntoWhatTheFileThenHolds)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Batch", true));
    reg.WriteString("Old", "gone soon");
    {
        TRegistryBatch batch;
        for (int i = 0; i < 200; ++i)
            reg.WriteString("V" + QString::number(i), QString::number(i));
        reg.DeleteValue("Old");
        EXPECT_EQ(reg.ReadString("V5"), "5");
        EXPECT_FALSE(readFile(userFile()).contains("\"V5\""));

        // Another copy writes meanwhile; both its value and the batched ones stay visible.
        QByteArray other = readFile(userFile());
        other.replace("\"Old\"=\"gone soon\"\n", "\"Old\"=\"gone soon\"\n\"Theirs\"=\"t\"\n");
        replaceFile(userFile(), other);
        EXPECT_EQ(reg.ReadString("Theirs"), "t");
        EXPECT_EQ(reg.ReadString("V199"), "199");
        EXPECT_FALSE(reg.ValueExists("Old"));
    }
    const TRegParseResult parsed = ParseRegistryText(readFile(userFile()), "HKEY_CURRENT_USER");
    const TRegKeyNode *key = parsed.root.find({"Software", "Batch"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values.size(), 201u);
    EXPECT_NE(key->value("Theirs"), nullptr);
    EXPECT_EQ(key->value("Old"), nullptr);
}

int writeManyValues(const QStringList &args)
{
    const QString prefix = args.value(0);
    TRegistry reg;
    if (!reg.OpenKey("\\Software\\Concurrent", true))
        return 2;
    for (int i = 0; i < 500; ++i)
        reg.WriteString(prefix + QString::number(i), QString::number(i));
    return 0;
}
TAVRIMOOR_TEST_CHILD("registry-writer", writeManyValues);

int writeValuesInCrowd(const QStringList &args)
{
    const QString prefix = args.value(0);
    const int count = args.value(1).toInt();
    TRegistry reg;
    if (!reg.OpenKey("\\Software\\Crowd", true))
        return 2;
    for (int i = 0; i < count; ++i) {
        try {
            reg.WriteString(prefix + QString::number(i), QString::number(i));
        } catch (const ERegistryException &e) {
            std::fprintf(stderr, "%s%d refused: %s\n", qPrintable(prefix), i,
                         qPrintable(e.Message()));
            return 1;
        }
    }
    return 0;
}
TAVRIMOOR_TEST_CHILD("registry-crowd-writer", writeValuesInCrowd);

// Sixteen copies writing at once all get their turn well within the lock's wait (shortened
// here, so that a writer passed over again and again runs out of time).
TEST(Registry, SixteenProcessesWritingAtOnceAreAllServed)
{
    constexpr int kWriters = 16;
    constexpr int kValues = 40;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "3000");
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->setProcessEnvironment(env);
        writers.back()->start(TestSupport::executablePath(),
                              {"--tavrimoor-child=registry-crowd-writer",
                               "W" + QString::number(w) + "_", QString::number(kValues)});
    }
    for (auto &writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(300000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().constData();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Crowd"));
    EXPECT_EQ(reg.GetValueNames().size(), kWriters * kValues);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(reg.ReadString("W" + QString::number(w) + "_" + QString::number(i)),
                      QString::number(i));
    EXPECT_TRUE(RegistryWarnings().isEmpty());
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    QProcess a, b;
    a.start(TestSupport::executablePath(), {"--tavrimoor-child=registry-writer", "A"});
    b.start(TestSupport::executablePath(), {"--tavrimoor-child=registry-writer", "B"});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Concurrent"));
    EXPECT_EQ(reg.GetValueNames().size(), 1000);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(reg.ReadString("A" + QString::number(i)), QString::number(i));
        EXPECT_EQ(reg.ReadString("B" + QString::number(i)), QString::number(i));
    }
    EXPECT_TRUE(RegistryWarnings().isEmpty());
}

} // namespace
