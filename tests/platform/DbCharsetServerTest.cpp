// Every character of every session character set the servers offer: the program converts it as
// the server's own conversion does (convert_to/convert_from, CONVERT ... USING) or refuses the
// set. Each character goes out as the server's bytes or is refused where the server has no
// place for it, and the server's bytes read back as the server reads them.
#include "platform/db/DbCharset.h"
#include "platform/db/DbError.h"

#include "../support/ServerClient.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using DbTest::Kind;

// The server's conversion of one set: per character its bytes (hex) and the character those
// bytes read back as, one "code,hex,back" line each; a character it has no place for is left
// out on PostgreSQL and comes as "3f" on MariaDB.
QByteArray ServerTable(Kind kind, const QString &server, const QByteArray &set)
{
    const QByteArray sql =
        kind == Kind::Pg
            ? "create function pg_temp.enc(e text, c int) returns text language plpgsql as $$\n"
              "begin return encode(convert_to(chr(c), e), 'hex');\n"
              "exception when others then return null; end $$;\n"
              "create function pg_temp.back(e text, h text) returns int language plpgsql as $$\n"
              "begin return ascii(convert_from(decode(h, 'hex'), e));\n"
              "exception when others then return -1; end $$;\n"
              "select c || ',' || h || ',' || pg_temp.back('" +
                  set +
                  "', h) from ("
                  "select c, pg_temp.enc('" +
                  set +
                  "', c) h from generate_series(1, 65535) c "
                  "where c not between 55296 and 57343) s where h is not null;\n"
            : "select concat(seq, ',', lower(hex(b)), ',', "
              "ifnull(ord(convert(convert(b using " +
                  set +
                  ") using utf32)), -1)) from ("
                  "select seq, convert(char(seq using utf32) using " +
                  set +
                  ") b "
                  "from seq_1_to_65535 where seq not between 55296 and 57343) s;\n";
    const auto out = TestSupport::ClientRunBytes(kind, server, sql);
    EXPECT_TRUE(out.Ok) << set.toStdString() << ": " << out.Text.toStdString();
    return out.Bytes;
}

// The mismatches of the program's conversion of Set with the server's, at most a few shown.
std::string Mismatches(Kind kind, const TDbCharset &set, const QByteArray &table)
{
    std::vector<bool> mapped(0x10000);
    std::string said;
    int count = 0;
    const auto differ = [&](uint code, const std::string &what) {
        if (++count <= 5)
            said += QStringLiteral(" U+%1 ").arg(code, 4, 16, QLatin1Char('0')).toStdString() +
                    what + ";";
    };
    QString characters, readBack;
    QByteArray bytes;
    std::vector<std::pair<uint, QByteArray>> rows;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() != 3)
            continue;
        const uint code = f[0].toUInt();
        const QByteArray these = QByteArray::fromHex(f[1]);
        if (kind == Kind::Mysql && these == "?" && code != '?')
            continue; // MariaDB's sign for a character the set has no place for
        mapped[code] = true;
        rows.emplace_back(code, these);
        characters += QChar(char16_t(code));
        bytes += these;
        // Bytes the server reads as nothing stand for the character it wrote them for.
        const int back = f[2].toInt();
        readBack += QChar(char16_t(back > 0 ? back : int(code)));
    }
    // All at once; character by character only to name what differs.
    QByteArray ours;
    try {
        ours = set.Encode(characters);
    } catch (const EDbError &) {
    }
    if (ours != bytes || set.Decode(bytes) != readBack) {
        for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
            const auto &[code, these] = rows[size_t(i)];
            try {
                if (const QByteArray one = set.Encode(characters.sliced(i, 1)); one != these)
                    differ(code, "goes out as " + one.toHex().toStdString() + ", the server's is " +
                                     these.toHex().toStdString());
            } catch (const EDbError &) {
                differ(code, "refused, the server's is " + these.toHex().toStdString());
            }
            if (const QString read = set.Decode(these); read != readBack.sliced(i, 1))
                differ(code, these.toHex().toStdString() + " reads back as " + read.toStdString());
        }
    }
    for (uint code = 1; code < 0x10000; ++code) {
        if (mapped[code] || (code >= 0xD800 && code < 0xE000))
            continue;
        try {
            const QByteArray one = set.Encode(QString(QChar(char16_t(code))));
            differ(code, "goes out as " + one.toHex().toStdString() + ", the server has no place");
        } catch (const EDbError &) {
        }
    }
    return count ? std::to_string(count) + " differ:" + said : std::string();
}

void CompareEverySet(Kind kind, const char *variable, const QByteArray &listSql,
                     TDbCharset (*from)(QByteArrayView), const QList<QByteArray> &mustConvert)
{
    const QString server = TestSupport::serverText(variable);
    if (server.isEmpty())
        GTEST_SKIP() << variable << " is not set: no server to test against";
    const auto names = TestSupport::ClientRunBytes(kind, server, listSql);
    ASSERT_TRUE(names.Ok) << names.Text.toStdString();
    std::vector<QByteArray> sets;
    for (const QByteArray &name : names.Bytes.split('\n')) {
        const QByteArray set = name.trimmed();
        const TDbCharset charset = from(set);
        if (set.isEmpty() || charset.IsUtf8() || !charset.Convertible())
            EXPECT_FALSE(mustConvert.contains(set)) << set.toStdString() << " is refused";
        else
            sets.push_back(set);
    }
    EXPECT_GE(sets.size(), size_t(mustConvert.size()));
    // The server's tables a few at a time: each takes the server a second.
    std::vector<std::future<QByteArray>> tables;
    for (const QByteArray &set : sets)
        tables.push_back(std::async(std::launch::deferred, ServerTable, kind, server, set));
    for (size_t i = 0; i < sets.size(); ++i) {
        for (size_t ahead = i; ahead < std::min(sets.size(), i + 3); ++ahead)
            if (tables[ahead].wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
                tables[ahead] =
                    std::async(std::launch::async, ServerTable, kind, server, sets[ahead]);
        SCOPED_TRACE(sets[i].toStdString());
        EXPECT_EQ(Mismatches(kind, from(sets[i]), tables[i].get()), "");
    }
}

TEST(DbCharsetServer, EveryPostgresClientEncodingConvertsAsTheServerOrIsRefused)
{
    CompareEverySet(Kind::Pg, "TAVRIMOOR_TEST_PG",
                    "select name from (select pg_encoding_to_char(i) name "
                    "from generate_series(0, 63) i) s where name <> '' "
                    "and name not in ('UTF8', 'SQL_ASCII');\n",
                    &TDbCharset::FromPostgres,
                    {"LATIN1", "WIN1252", "KOI8R", "EUC_JP", "EUC_KR", "SJIS", "BIG5", "GBK", "UHC",
                     "GB18030", "EUC_CN"});
}

TEST(DbCharsetServer, EveryMariadbCharacterSetConvertsAsTheServerOrIsRefused)
{
    CompareEverySet(Kind::Mysql, "TAVRIMOOR_TEST_MYSQL",
                    "select character_set_name from information_schema.character_sets "
                    "where character_set_name not in ('binary', 'ascii') "
                    "and character_set_name not like 'utf%';\n",
                    &TDbCharset::FromMysql,
                    {"latin1", "cp1251", "koi8r", "sjis", "cp932", "ujis", "euckr", "gbk", "big5"});
}

} // namespace
