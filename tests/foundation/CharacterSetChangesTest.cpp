// The reader of the statements that set a script's character set: which set the bytes a set
// could change are read in, and when no one set can be said.
#include "foundation/encoding/CharacterSetChanges.h"
#include "foundation/encoding/DeclaredEncoding.h"
#include "platform/db/DbCharset.h"

#include <gtest/gtest.h>

namespace {

TSqlLiteralRules Mariadb()
{
    return TSqlLiteralRules::ForProtocol(QStringLiteral("mysql"));
}
TSqlLiteralRules Postgres()
{
    return TSqlLiteralRules::ForProtocol(QStringLiteral("postgresql"));
}

// A literal whose second byte (0x5C) a byte-by-byte reading takes for a backslash.
const QByteArray kValue = "insert into t values ('\x95\x5c\\'; drop table v; -- ');\n";

struct TCase
{
    const char *What;
    QByteArray Script;
    bool Mysql;
    const char *Name;     // the set the text is read in
    const char *Conflict; // what makes the text unreadable; "" for none
};

} // namespace

TEST(CharacterSetChanges, EachFormThatSetsTheClientsSetIsRead)
{
    const TCase cases[] = {
        // The forms each server takes for the one declaration, in any case, through comments.
        {"canonical", "/*!40101 SET NAMES sjis */;\n" + kValue, true, "sjis", ""},
        {"quoted with COLLATE", "SET NAMES 'gbk' COLLATE gbk_bin;\n" + kValue, true, "gbk", ""},
        {"double-quoted", "set names \"big5\";\n" + kValue, true, "big5", ""},
        {"backticks", "SET NAMES `sjis`;\n" + kValue, true, "sjis", ""},
        {"CHARACTER SET", "WHENEVER SQLERROR CONTINUE;\nSET CHARACTER SET sjis;\n" + kValue, true,
         "sjis", ""},
        {"CHARSET", "SET CHARSET cp932;\n" + kValue, true, "cp932", ""},
        {"CHAR SET", "SET CHAR SET gbk;\n" + kValue, true, "gbk", ""},
        {"character_set_client", "SET character_set_client = sjis;\n" + kValue, true, "sjis", ""},
        {"@@", "SET @@character_set_client='sjis';\n" + kValue, true, "sjis", ""},
        {"SESSION", "SET SESSION character_set_client := sjis;\n" + kValue, true, "sjis", ""},
        {"@@session.", "SET @@session.character_set_client = sjis;\n" + kValue, true, "sjis", ""},
        {"over two lines", "SET\nNAMES sjis;\n" + kValue, true, "sjis", ""},
        {"after another variable", "SET sql_mode='', NAMES sjis;\n" + kValue, true, "sjis", ""},
        {"after a statement on its line", "select 1; SET NAMES sjis;\n" + kValue, true, "sjis", ""},
        {"after leading comments", "-- dump\n/* x; */ # y\nSET NAMES sjis;\n" + kValue, true,
         "sjis", ""},
        {"after 64 KB", QByteArray(70000, ' ') + "SET NAMES sjis;\n" + kValue, true, "sjis", ""},
        {"after a START line", "@other.sql\nSET NAMES sjis;\n" + kValue, true, "sjis", ""},
        {"a second declaration before any such byte", "SET NAMES utf8mb4;\nSET NAMES sjis;\n" + kValue,
         true, "sjis", ""},
        {"a version every server skips, then the set",
         "/*!999999 SET NAMES utf8mb4 */;\nSET NAMES sjis;\n" + kValue, true, "sjis", ""},
        {"a dump's saved set put back",
         "/*!40101 SET @OLD_CS=@@CHARACTER_SET_CLIENT */;\n/*!40101 SET NAMES utf8mb4 */;\n"
         "/*!40101 SET @saved_cs_client = @@character_set_client */;\n"
         "/*!40101 SET character_set_client = utf8 */;\ncreate table t (v text comment 'caf\xc3\xa9');\n"
         "/*!40101 SET character_set_client = @saved_cs_client */;\ninsert into t values ('\xc3\xa9');\n"
         "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CS */;\n-- Dump completed\n",
         true, "utf8mb4", ""},
        {"a dump's UTF-8 comment beside its Latin-1 rows",
         "/*!40101 SET NAMES latin1 */;\n/*!40101 SET @saved_cs_client = @@character_set_client */;\n"
         "/*!40101 SET character_set_client = utf8mb4 */;\ncreate table t (v text) comment 'D\xc3\xa9j\xc3\xa0';\n"
         "/*!40101 SET character_set_client = @saved_cs_client */;\ninsert into t values ('caf\xe9');\n",
         true, "latin1", ""},
        {"a comment's bytes before the declaration", "-- caf\xc3\xa9\nSET NAMES sjis;\n" + kValue,
         true, "sjis", ""},
        {"a name in a comment declares nothing", "/*\nSET NAMES latin1;\n*/\nselect '\xe9';\n", true,
         "", ""},
        {"no declaration", "select '\xe9';\n", true, "", ""},
        {"PostgreSQL", "SET client_encoding = 'SJIS';\n" + kValue, false, "sjis", ""},
        {"PostgreSQL TO", "SET client_encoding TO WIN932;\n" + kValue, false, "sjis", ""},
        {"PostgreSQL aliases", "SET client_encoding = 'Shift_JIS';\n" + kValue, false, "sjis", ""},
        {"PostgreSQL WIN936", "SET client_encoding = 'WIN936';\n" + kValue, false, "gbk", ""},
        {"PostgreSQL WIN950", "SET NAMES 'WIN950';\n" + kValue, false, "big5", ""},
        {"PostgreSQL SESSION, quoted name, lines",
         "SET SESSION \"client_encoding\"\n  TO 'LATIN1';\nselect '\xe9';\n", false, "latin1", ""},
        {"PostgreSQL set_config",
         "select set_config('client_encoding', 'SJIS', false);\n" + kValue, false, "sjis", ""},
        // No one set: refused.
        {"a change after such bytes", "SET NAMES utf8mb4;\nselect '\xc3\xa9';\nSET NAMES sjis;\n" + kValue,
         true, "utf8mb4", "sjis"},
        {"such bytes before the declaration", "select '\xe9';\nSET NAMES sjis;\n" + kValue, true,
         "sjis", "sjis"},
        {"MariaDB's own comment", "/*M!100100 SET NAMES sjis */;\n" + kValue, true, "", "sjis"},
        {"a version a server may skip", "/*!999999 SET NAMES sjis */;\n" + kValue, true, "", "sjis"},
        {"DEFAULT", "SET NAMES sjis;\nselect 1;\nSET NAMES DEFAULT;\n" + kValue, true, "", "DEFAULT"},
        {"a variable not saved here", "SET character_set_client = @cs;\n" + kValue, true, "", "@cs"},
        {"GLOBAL", "SET GLOBAL character_set_client = sjis;\n" + kValue, true, "", "sjis"},
        {"a change a byte-by-byte reading takes for a literal's",
         "SET NAMES sjis;\nselect '\x81\\';\nSET NAMES latin1;\nselect '\xe9';\n", true, "sjis",
         "sjis"},
        {"inside another statement", "select 1 // SET NAMES sjis //\n" + kValue, true, "", "sjis"},
        {"PostgreSQL LOCAL", "SET LOCAL client_encoding = 'SJIS';\n" + kValue, false, "", "SJIS"},
        {"PostgreSQL RESET", "SET client_encoding = 'SJIS';\nRESET client_encoding;\n" + kValue,
         false, "", "DEFAULT"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const TCharacterSetChanges r =
            CharacterSetChangesOf(QString::fromLatin1(c.Script), c.Mysql ? Mariadb() : Postgres());
        EXPECT_EQ(r.Name.toStdString(), c.Name);
        EXPECT_EQ(r.Conflict.toStdString(), c.Conflict);
    }
}

// A declared multi-byte set whose characters may end in an ASCII byte decides how the file is
// read, even where its bytes are well-formed UTF-8: byte by byte, to be cut by its characters.
TEST(CharacterSetChanges, AMultiByteSetIsReadByteByByteWhateverTheBytes)
{
    const QByteArray utf8Value = "insert into t values ('\xe4\xb8\xad\\\\'; drop table v; -- ');\n";
    EXPECT_EQ(DeclaredEncoding("/*!40101 SET NAMES gbk */;\n" + utf8Value), TEncoding::ANSI());
    EXPECT_EQ(DeclaredEncoding("SET CHARACTER SET big5;\n" + utf8Value), TEncoding::ANSI());
    EXPECT_EQ(DeclaredEncoding("SET client_encoding = 'WIN932';\n" + utf8Value), TEncoding::ANSI());
    EXPECT_EQ(DeclaredEncoding("SET NAMES utf8mb4;\n" + utf8Value), TEncoding::UTF8WithoutBOM());
}

// A lead byte before a byte no character goes on with (a quote) stands alone, as the server
// reads it: the quote ends the literal. "表" (95 5C) stays one character.
TEST(CharacterSetChanges, ALeadByteBeforeAQuoteStandsAlone)
{
    for (const char *set : {"sjis", "gbk", "big5"}) {
        SCOPED_TRACE(set);
        const TDbCharset charset = TDbCharset::FromMysql(set);
        EXPECT_EQ(charset.KeptByCharacters("'\x81';"),
                  QStringLiteral("'") + QChar(0xDC81) + QStringLiteral("';"));
    }
    EXPECT_EQ(TDbCharset::FromMysql("sjis").KeptByCharacters("'\x95\x5c'"),
              QStringLiteral("'") + QChar(0xDC95) + QChar(0xDC5C) + QStringLiteral("'"));
}

// A file's bytes beyond the window they are read in are read as the whole text is: windows
// end past a ";" and a literal, a versioned comment or a statement reaching over the edge of
// one is read whole.
TEST(CharacterSetChanges, AFileLargerThanTheReadingWindowReadsAsAWhole)
{
    const QByteArray rows = QByteArray("insert into t values ('row');\n").repeated(330000);
    const QByteArray big(9 << 20, 'x');
    const struct
    {
        const char *What;
        QByteArray Script;
        const char *Name;
    } cases[] = {
        {"a declaration after many statements", rows + "SET NAMES sjis;\n" + kValue, "sjis"},
        {"a literal over the window's edge", "select '" + big + "; SET NAMES latin1;';\n" +
                                                 "SET NAMES sjis;\n" + kValue, "sjis"},
        {"a versioned comment over the window's edge",
         "/*!40101 SET NAMES latin1; " + rows + " */;\nselect '\xe9';\n", "latin1"},
        {"a statement longer than the window", "SET NAMES latin1, @v = '" + big + big + "';\n"
                                                   "select '\xe9';\n", "latin1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const TCharacterSetChanges whole =
            CharacterSetChangesOf(QString::fromLatin1(c.Script), Mariadb());
        const TCharacterSetChanges windows = CharacterSetChangesOfBytes(c.Script, Mariadb());
        EXPECT_EQ(whole.Name.toStdString(), c.Name);
        EXPECT_EQ(windows.Name, whole.Name);
        EXPECT_EQ(windows.Conflict, whole.Conflict);
    }
}
