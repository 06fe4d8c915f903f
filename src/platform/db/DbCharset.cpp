#include "DbCharset.h"

#include "DbError.h"

#include "platform/KeptBytesUtf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct TNameMap
{
    const char *server;
    const char *codec; // "" for UTF-8 and pass-through
};

// PostgreSQL's client encodings (SQL_ASCII converts nothing).
constexpr TNameMap kPostgres[] = {
    {"UTF8", ""},           {"UNICODE", ""},          {"SQL_ASCII", ""},
    {"LATIN1", "ISO-8859-1"}, {"LATIN2", "ISO-8859-2"}, {"LATIN3", "ISO-8859-3"},
    {"LATIN4", "ISO-8859-4"}, {"LATIN5", "ISO-8859-9"}, {"LATIN6", "ISO-8859-10"},
    {"LATIN7", "ISO-8859-13"}, {"LATIN8", "ISO-8859-14"}, {"LATIN9", "ISO-8859-15"},
    {"LATIN10", "ISO-8859-16"}, {"ISO_8859_5", "ISO-8859-5"}, {"ISO_8859_6", "ISO-8859-6"},
    {"ISO_8859_7", "ISO-8859-7"}, {"ISO_8859_8", "ISO-8859-8"}, {"WIN866", "IBM866"},
    {"WIN874", "windows-874"}, {"WIN1250", "windows-1250"}, {"WIN1251", "windows-1251"},
    {"WIN1252", "windows-1252"}, {"WIN1253", "windows-1253"}, {"WIN1254", "windows-1254"},
    {"WIN1255", "windows-1255"}, {"WIN1256", "windows-1256"}, {"WIN1257", "windows-1257"},
    {"WIN1258", "windows-1258"}, {"KOI8R", "KOI8-R"},     {"KOI8U", "KOI8-U"},
    {"EUC_JP", "EUC-JP"},     {"EUC_CN", "GB2312"},     {"EUC_KR", "EUC-KR"},
    {"SJIS", "Shift_JIS"},    {"BIG5", "Big5"},         {"GBK", "GBK"},
    {"UHC", "windows-949"},   {"GB18030", "GB18030"},
};

// MariaDB's client character sets; its latin1 is Windows-1252 with the five bytes that code
// page leaves free mapped to the controls of the same number, as the converter does.
constexpr TNameMap kMysql[] = {
    {"utf8", ""},               {"utf8mb3", ""},            {"utf8mb4", ""},
    {"binary", ""},             {"ascii", ""},              {"latin1", "windows-1252"},
    {"latin2", "ISO-8859-2"},   {"latin5", "ISO-8859-9"},   {"latin7", "ISO-8859-13"},
    {"greek", "ISO-8859-7"},    {"hebrew", "ISO-8859-8"},   {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"}, {"cp1256", "windows-1256"}, {"cp1257", "windows-1257"},
    {"cp850", "IBM850"},        {"cp852", "IBM852"},        {"cp866", "IBM866"},
    {"koi8r", "KOI8-R"},        {"koi8u", "KOI8-U"},        {"sjis", "Shift_JIS"},
    {"cp932", "windows-31j"},   {"ujis", "EUC-JP"},         {"eucjpms", "EUC-JP"},
    {"euckr", "EUC-KR"},        {"gb2312", "GB2312"},       {"gbk", "GBK"},
    {"gb18030", "GB18030"},     {"big5", "Big5"},
};

template <size_t N>
const TNameMap *entryOf(const TNameMap (&map)[N], QByteArrayView name)
{
    for (const TNameMap &m : map)
        if (name.compare(QByteArrayView(m.server), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

constexpr auto kFlags = QStringConverter::Flag::Stateless;

} // namespace

TDbCharset TDbCharset::FromPostgres(QByteArrayView name)
{
    const TNameMap *m = entryOf(kPostgres, name);
    return TDbCharset(name.toByteArray(), m ? QByteArray(m->codec) : QByteArray(), m != nullptr);
}

TDbCharset TDbCharset::FromMysql(QByteArrayView name)
{
    // No name: MariaDB's character_set_results NULL, each column's bytes as stored.
    const TNameMap *m = entryOf(kMysql, name);
    return TDbCharset(name.toByteArray(), m ? QByteArray(m->codec) : QByteArray(),
                      m != nullptr || name.isEmpty() || name == "NULL");
}

QString TDbCharset::RefusalText(const QByteArray &kept) const
{
    return QStringLiteral("The character set %1 cannot be converted here exactly as the server "
                          "converts it; the session stays in %2.")
        .arg(QString::fromLatin1(m_name), QString::fromLatin1(kept));
}

QString TDbCharset::Decode(QByteArrayView bytes) const
{
    if (IsUtf8())
        return KeptBytesUtf8::Decode(bytes);
    QStringDecoder decoder(m_codec.constData(), kFlags);
    return QString(decoder.decode(bytes));
}

QByteArray TDbCharset::Encode(QStringView text) const
{
    if (IsUtf8())
        return KeptBytesUtf8::Encode(text);
    QStringEncoder encoder(m_codec.constData(), kFlags);
    QStringDecoder decoder(m_codec.constData(), kFlags);
    QByteArray out;
    out.reserve(text.size());
    // The converter writes "?" for a character it has no byte for and calls that no error:
    // each run reads back as itself or names the character it lost.
    const auto run = [&](QStringView part) {
        if (part.isEmpty())
            return;
        const QByteArray bytes = encoder.encode(part);
        if (QString(decoder.decode(bytes)) != part) {
            for (qsizetype i = 0; i < part.size(); ++i) {
                const qsizetype n = part[i].isHighSurrogate() && i + 1 < part.size() ? 2 : 1;
                const QStringView one = part.sliced(i, n);
                if (QString(decoder.decode(QByteArray(encoder.encode(one)))) != one)
                    throw EDbError(QStringLiteral("The character %1 (U+%2) has no place in the "
                                                  "session's character set %3.")
                                       .arg(one.toString())
                                       .arg(n == 2 ? uint(QChar::surrogateToUcs4(one[0], one[1]))
                                                   : uint(one[0].unicode()),
                                            4, 16, QLatin1Char('0'))
                                       .arg(QString::fromLatin1(m_name)),
                                   QStringLiteral("22P05"));
                i += n - 1;
            }
        }
        out += bytes;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!KeptBytesUtf8::IsKeptByte(c) || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        run(text.sliced(start, i - start));
        out += char(c - 0xDC00);
        start = i + 1;
    }
    run(text.sliced(start));
    return out;
}

bool TDbCharset::ToUtf8(QByteArrayView bytes, QByteArray &out) const
{
    if (IsUtf8() || isAscii(bytes))
        return false;
    out = KeptBytesUtf8::Encode(Decode(bytes));
    return true;
}

QByteArray TDbCharset::FromUtf8(QByteArrayView utf8) const
{
    if (IsUtf8() || isAscii(utf8))
        return utf8.toByteArray();
    return Encode(KeptBytesUtf8::Decode(utf8));
}
