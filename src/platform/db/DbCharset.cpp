/*
 * Converts a session's text between QString and the bytes of the server's character set. A
 * server's name is looked up in a table that gives the converter and the rule by which bytes group
 * into characters; corrections and MariaDB's own byte ranges are attached to that. Decoding with
 * corrections, keeping bytes and quoting walk the bytes through characterLength, while Encode
 * walks the text and reads each converted run back to find losses. A set without a converter name
 * leaves the conversion to KeptBytesUtf8.
 */
#include "DbCharset.h"

#include "DbCharsetCorrections.h"
#include "DbError.h"

#include "platform/KeptBytesUtf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

using TWidth = TDbCharset::TWidth;

struct TDbCharset::TName
{
    const char *server;
    const char *codec; // "" for UTF-8 and pass-through
    TWidth width = TWidth::Single;
};

namespace {

using TNameMap = TDbCharset::TName;

constexpr TWidth kLead81 = TWidth::Lead81, kShiftJis = TWidth::ShiftJis, kEucJp = TWidth::EucJp;

// PostgreSQL's client encodings (SQL_ASCII converts nothing). Each converter is the one
// closest to the server's; DbCharsetCorrections.inc holds where they still differ. LATIN10's
// converter is missing from some builds: the set is then refused.
constexpr TNameMap kPostgres[] = {
    {"UTF8", ""},
    {"UNICODE", ""},
    {"SQL_ASCII", ""},
    {"LATIN1", "ISO-8859-1"},
    {"LATIN2", "ISO-8859-2"},
    {"LATIN3", "ISO-8859-3"},
    {"LATIN4", "ISO-8859-4"},
    {"LATIN5", "ISO-8859-9"},
    {"LATIN6", "ISO-8859-10"},
    {"LATIN7", "ISO-8859-13"},
    {"LATIN8", "ISO-8859-14"},
    {"LATIN9", "ISO-8859-15"},
    {"LATIN10", "ISO-8859-16"},
    {"ISO_8859_5", "ISO-8859-5"},
    {"ISO_8859_6", "ISO-8859-6"},
    {"ISO_8859_7", "ISO-8859-7"},
    {"ISO_8859_8", "ISO-8859-8"},
    {"WIN866", "IBM866"},
    {"WIN874", "windows-874"},
    {"WIN1250", "windows-1250"},
    {"WIN1251", "windows-1251"},
    {"WIN1252", "windows-1252"},
    {"WIN1253", "windows-1253"},
    {"WIN1254", "windows-1254"},
    {"WIN1255", "windows-1255"},
    {"WIN1256", "windows-1256"},
    {"WIN1257", "windows-1257"},
    {"WIN1258", "windows-1258"},
    {"KOI8R", "KOI8-R"},
    {"KOI8U", "KOI8-U"},
    {"EUC_JP", "ibm-954_P101-2007", kEucJp},
    {"EUC_CN", "GB2312", kLead81},
    {"EUC_KR", "EUC-KR", kLead81},
    {"SJIS", "Shift_JIS", kShiftJis},
    {"BIG5", "Big5", kLead81},
    {"GBK", "GBK", kLead81},
    {"UHC", "windows-949", kLead81},
    {"GB18030", "GB18030", TWidth::Gb18030},
};

// MariaDB's client character sets; its latin1 is Windows-1252 with the five bytes that code
// page leaves free mapped to the controls of the same number, as the converter does. Its
// euckr is Korean's extended code page.
constexpr TNameMap kMysql[] = {
    {"utf8", ""},
    {"utf8mb3", ""},
    {"utf8mb4", ""},
    {"binary", ""},
    {"ascii", ""},
    {"latin1", "windows-1252"},
    {"latin2", "ISO-8859-2"},
    {"latin5", "ISO-8859-9"},
    {"latin7", "ISO-8859-13"},
    {"greek", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp850", "IBM850"},
    {"cp852", "IBM852"},
    {"cp866", "IBM866"},
    {"koi8r", "KOI8-R"},
    {"koi8u", "KOI8-U"},
    {"sjis", "Shift_JIS", kShiftJis},
    {"cp932", "windows-31j", kShiftJis},
    {"ujis", "ibm-954_P101-2007", kEucJp},
    {"eucjpms", "EUC-JP", kEucJp},
    {"euckr", "windows-949", kLead81},
    {"gb2312", "GB2312", kLead81},
    {"gbk", "GBK", kLead81},
    {"big5", "Big5", kLead81},
};

// Compares without regard to case but with punctuation, so "latin1" finds LATIN1 and "latin-1"
// finds nothing.
template <size_t N> const TNameMap *entryOf(const TNameMap (&map)[N], QByteArrayView name)
{
    for (const TNameMap &m : map)
        if (name.compare(QByteArrayView(m.server), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

// True for empty input too. The cast matters where char is signed: 0xE9 would be negative there
// and pass as ASCII.
bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Each call converts its piece on its own. With state kept, a character cut off at the end of one
// piece would run into the next piece.
constexpr auto kFlags = QStringConverter::Flag::Stateless;

} // namespace

// An unknown name gives a set that is not convertible unless passThrough is set. A set without a
// converter returns early and keeps the default width, with no corrections.
TDbCharset TDbCharset::fromName(const char *server, const TName *m, QByteArrayView name,
                                bool passThrough)
{
    // The set keeps the name as the caller spelled it; the corrections below are looked up by the
    // table's spelling, so case makes no difference to them.
    TDbCharset set(name.toByteArray(), m ? QByteArray(m->codec) : QByteArray(), m || passThrough);
    if (!m || set.IsUtf8())
        return set;
    set.m_width = m->width;
    if (qstrcmp(server, "my") == 0)
        set.m_mysql = TMysqlCharacters(m->server);
    // A converter this build lacks makes the set not convertible, but its codec name stays, so it
    // is not mistaken for UTF-8.
    set.m_convertible = QStringDecoder(m->codec).isValid();
    set.m_corrections = TDbCharsetCorrections::For(QByteArray(server) + ':' + m->server);
    return set;
}

// The table is tried first, then the server's other spellings: "windows-1252" is not in the table,
// becomes WIN1252 and is found. A name the server knows but the table lacks, such as EUC_TW, gives
// a set that is not convertible.
TDbCharset TDbCharset::FromPostgres(QByteArrayView name)
{
    if (const TName *m = entryOf(kPostgres, name))
        return fromName("pg", m, name, false);
    const QByteArray own = PostgresAlias(name);
    return own.isEmpty() ? fromName("pg", nullptr, name, false)
                         : fromName("pg", entryOf(kPostgres, own), own, false);
}

QByteArray TDbCharset::PostgresAlias(QByteArrayView name)
{
    // The server compares names in lower case without punctuation; its names come first,
    // then the other spellings it takes.
    static constexpr const char *kNames[] = {
        "BIG5", "EUC_CN", "EUC_JIS_2004", "EUC_JP", "EUC_KR", "EUC_TW", "GB18030", "GBK",
        "ISO_8859_5", "ISO_8859_6", "ISO_8859_7", "ISO_8859_8", "JOHAB", "KOI8R", "KOI8U",
        "LATIN1", "LATIN2", "LATIN3", "LATIN4", "LATIN5", "LATIN6", "LATIN7", "LATIN8",
        "LATIN9", "LATIN10", "MULE_INTERNAL", "SHIFT_JIS_2004", "SJIS", "SQL_ASCII", "UHC",
        "UTF8", "WIN866", "WIN874", "WIN1250", "WIN1251", "WIN1252", "WIN1253", "WIN1254",
        "WIN1255", "WIN1256", "WIN1257", "WIN1258"};
    // The left-hand spellings must be written as clean leaves them, in lower case without
    // punctuation, or they never match.
    static constexpr std::pair<const char *, const char *> kAliases[] = {
        {"abc", "WIN1258"},       {"alt", "WIN866"},         {"iso88591", "LATIN1"},
        {"iso88592", "LATIN2"},   {"iso88593", "LATIN3"},    {"iso88594", "LATIN4"},
        {"iso88599", "LATIN5"},   {"iso885910", "LATIN6"},   {"iso885913", "LATIN7"},
        {"iso885914", "LATIN8"},  {"iso885915", "LATIN9"},   {"iso885916", "LATIN10"},
        {"koi8", "KOI8R"},        {"mskanji", "SJIS"},       {"shiftjis", "SJIS"},
        {"tcvn", "WIN1258"},      {"tcvn5712", "WIN1258"},   {"unicode", "UTF8"},
        {"vscii", "WIN1258"},     {"win", "WIN1251"},        {"win932", "SJIS"},
        {"win936", "GBK"},        {"win949", "UHC"},         {"win950", "BIG5"},
        {"windows932", "SJIS"},   {"windows936", "GBK"},     {"windows949", "UHC"},
        {"windows950", "BIG5"},   {"windows866", "WIN866"},  {"windows874", "WIN874"},
        {"windows1250", "WIN1250"}, {"windows1251", "WIN1251"}, {"windows1252", "WIN1252"},
        {"windows1253", "WIN1253"}, {"windows1254", "WIN1254"}, {"windows1255", "WIN1255"},
        {"windows1256", "WIN1256"}, {"windows1257", "WIN1257"}, {"windows1258", "WIN1258"}};
    // Works on ASCII letters and digits alone, whatever the locale; each other byte is dropped.
    const auto clean = [](QByteArrayView text) {
        QByteArray out;
        for (const char c : text)
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out += c;
            else if (c >= 'A' && c <= 'Z')
                out += char(c - 'A' + 'a');
        return out;
    };
    // "Shift_JIS" becomes "shiftjis", which equals no cleaned name in kNames, and the alias table
    // then gives SJIS.
    const QByteArray key = clean(name);
    for (const char *own : kNames)
        if (clean(own) == key)
            return own;
    for (const auto &[alias, own] : kAliases)
        if (key == alias)
            return own;
    return {};
}

TDbCharset TDbCharset::FromMysql(QByteArrayView name)
{
    // No name: MariaDB's character_set_results NULL, each column's bytes as stored.
    return fromName("my", entryOf(kMysql, name), name, name.isEmpty() || name == "NULL");
}

QString TDbCharset::RefusalText(const QByteArray &kept) const
{
    return QStringLiteral("The character set %1 cannot be converted here exactly as the server "
                          "converts it; the session stays in %2.")
        .arg(QString::fromLatin1(m_name), QString::fromLatin1(kept));
}

// The caller must pass a position inside bytes. The width's rules give at least 1, so a walk by
// this length moves on even over bytes that are no valid character.
qsizetype TDbCharset::characterLength(QByteArrayView bytes, qsizetype at) const
{
    // MariaDB's own ranges come before the general width, because its parser may accept fewer
    // second bytes.
    if (m_mysql.Known())
        return m_mysql.Length(bytes, at);
    const uchar c = uchar(bytes[at]);
    const auto inRange = [](uchar b, uchar low, uchar high) { return b >= low && b <= high; };
    // A lead byte before one no character of the set goes on with (a quote, a ";", a line
    // break: below 0x40, below 0x80 in EUC-JP) stands alone, as the servers read it.
    const uchar next = at + 1 < bytes.size() ? uchar(bytes[at + 1]) : 0xFF;
    // In Shift_JIS 0x83 0x27 gives 1, so the quote stays a quote, while 0x83 0x5C goes on to give
    // 2. A missing next byte counts as 0xFF and passes; the limit at the end then cuts the length.
    if (next < (m_width == TWidth::EucJp ? 0x80 : m_width == TWidth::Gb18030 ? 0x30 : 0x40))
        return 1;
    qsizetype n = 1;
    switch (m_width) {
    case TWidth::Single:
        break;
    case TWidth::Lead81:
        n = inRange(c, 0x81, 0xFE) ? 2 : 1;
        break;
    case TWidth::ShiftJis:
        n = inRange(c, 0x81, 0x9F) || inRange(c, 0xE0, 0xFC) ? 2 : 1;
        break;
    case TWidth::EucJp:
        n = c == 0x8F ? 3 : c == 0x8E || inRange(c, 0xA1, 0xFE) ? 2 : 1;
        break;
    case TWidth::Gb18030:
        // The second byte decides: 0x81 0x30 starts four bytes, 0x81 0x40 only two.
        if (inRange(c, 0x81, 0xFE))
            n = at + 1 < bytes.size() && inRange(uchar(bytes[at + 1]), 0x30, 0x39) ? 4 : 2;
        break;
    }
    // A character cut off by the end of the input counts only the bytes that are there.
    return qMin(n, bytes.size() - at);
}

QString TDbCharset::Decode(QByteArrayView bytes) const
{
    if (IsUtf8())
        return KeptBytesUtf8::Decode(bytes);
    QStringDecoder decoder(m_codec.constData(), kFlags);
    if (!m_corrections || !m_corrections->CorrectsDecoding())
        return QString(decoder.decode(bytes));
    // Character by character where the server reads some differently from the converter.
    QString out;
    // First byte not yet converted. Characters without a correction gather from here, so the
    // converter gets them as one run.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = characterLength(bytes, i);
        // Zero means the server reads this character as the converter does, and it stays in the
        // run.
        if (const char32_t c = m_corrections->Decoded(bytes.sliced(i, n))) {
            // The run before the corrected character goes out first, which keeps the text in
            // order.
            out += QString(decoder.decode(bytes.sliced(start, i - start)));
            if (QChar::requiresSurrogates(c))
                out.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
            else
                out += QChar(char16_t(c));
            start = i + n;
        }
        i += n;
    }
    out += QString(decoder.decode(bytes.sliced(start)));
    return out;
}

bool TDbCharset::HasAsciiTrailBytes() const
{
    return m_width == TWidth::Lead81 || m_width == TWidth::ShiftJis || m_width == TWidth::Gb18030;
}

QString TDbCharset::KeptByCharacters(QByteArrayView bytes) const
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = characterLength(bytes, i);
        for (qsizetype k = i; k < i + n; ++k) {
            const uchar b = uchar(bytes[k]);
            // One unit for each byte: Shift_JIS 0x83 0x5C becomes U+DC83 U+DC5C, so the second
            // byte is no backslash to a parser. A single byte from 0x80 up is kept the same way;
            // single ASCII bytes stay text.
            out += QChar(char16_t(n == 1 && b < 0x80 ? b : 0xDC00 + b));
        }
        i += n;
    }
    return out;
}

namespace {

EDbError noPlaceFor(QStringView one, const QByteArray &set)
{
    // A surrogate pair is named by its whole code point, anything else by its one unit; the euro
    // sign shows as U+20ac.
    const uint code =
        one.size() == 2 ? uint(QChar::surrogateToUcs4(one[0], one[1])) : uint(one[0].unicode());
    return EDbError(QStringLiteral("The character %1 (U+%2) has no place in the session's "
                                   "character set %3.")
                        .arg(one.toString())
                        .arg(code, 4, 16, QLatin1Char('0'))
                        .arg(QString::fromLatin1(set)),
                    QStringLiteral("22P05"));
}

} // namespace

// Encodes first and quotes the bytes afterwards, since only the bytes show which quote or
// backslash is a character of its own. Empty text gives two quotes, so an empty result always
// means refusal.
QByteArray TDbCharset::QuotedLiteral(QStringView text, std::optional<bool> BackslashEscapes) const
{
    if (text.contains(QChar(0)))
        return {};
    const bool kept = KeptBytesUtf8::HoldsKeptBytes(text);
    QByteArray bytes;
    try {
        // A character the set cannot hold becomes an empty result here, not an exception for the
        // caller.
        bytes = Encode(text);
    } catch (const EDbError &) {
        return {};
    }
    // Kept bytes (a file's characters read byte by byte) go as they are, as in the statement's
    // own text. A UTF-8 set's server reads a byte that begins no whole character alone, and no
    // byte of a whole one is a quote or a backslash; in other sets only where they make whole
    // characters of the set does the server read them as the walk below does.
    if (kept && !IsUtf8()) {
        QStringDecoder decoder(m_codec.constData(), kFlags);
        const QString whole = decoder.decode(bytes);
        if (!decoder.isValid() || decoder.hasError())
            return {};
    }
    QByteArray out;
    out.reserve(bytes.size() + 8);
    out += '\'';
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = std::min(characterLength(bytes, i), bytes.size() - i);
        // This tests whether the session's reading is known, not whether it is true. Past this
        // line the optional has a value wherever the next test reads it for a backslash.
        if (n == 1 && bytes[i] == '\\' && !BackslashEscapes)
            return {};
        // Writes the byte once more ahead of the copy below, so it's becomes 'it''s'. In Shift_JIS
        // the 0x5C of 0x83 0x5C belongs to a character of two bytes and is not doubled.
        if (n == 1 && (bytes[i] == '\'' || (bytes[i] == '\\' && *BackslashEscapes)))
            out += bytes[i];
        out += bytes.sliced(i, n);
        i += n;
    }
    out += '\'';
    return out;
}

// Splits the text at kept bytes and corrected characters, which are written directly; the runs
// between them go through the converter.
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
        // The whole run is compared first. Only when it differs is it tried character by
        // character, to find the one to name in the error.
        if (QString(decoder.decode(bytes)) != part) {
            for (qsizetype i = 0; i < part.size(); ++i) {
                const qsizetype n = part[i].isHighSurrogate() && i + 1 < part.size() ? 2 : 1;
                const QStringView one = part.sliced(i, n);
                if (QString(decoder.decode(QByteArray(encoder.encode(one)))) != one)
                    throw noPlaceFor(one, m_name);
                i += n - 1;
            }
        }
        out += bytes;
    };
    // First unit not yet written. With a correction for the middle character of "xéy", "x" goes
    // out as a run, then the corrected bytes, start becomes 2, and "y" goes out after the loop.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char16_t c = text[i].unicode();
        // Three cases: nullptr leaves the character to the converter, an empty array means the
        // server has no place for it, and anything else is the bytes to send.
        const QByteArray *corrected =
            m_corrections ? m_corrections->Encoded(
                                pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : c)
                          : nullptr;
        // Tested before the correction, so a kept byte goes out unchanged: U+DC83 is written as
        // 0x83.
        if (KeptBytesUtf8::IsKeptByteAt(text, i)) {
            run(text.sliced(start, i - start));
            out += char(c - 0xDC00);
        } else if (corrected) {
            run(text.sliced(start, i - start));
            if (corrected->isEmpty())
                throw noPlaceFor(text.sliced(i, pair ? 2 : 1), m_name);
            out += *corrected;
        } else {
            // Steps over the low half of a pair but leaves start alone, so the character stays in
            // the current run.
            i += pair ? 1 : 0;
            continue;
        }
        i += pair ? 1 : 0;
        start = i + 1;
    }
    // Converts what follows the last character written directly, or the whole text if there was
    // none.
    run(text.sliced(start));
    return out;
}

// Pure ASCII, empty input included, needs no conversion, so the caller goes on using its own
// bytes. Otherwise LATIN1's 0xE9 comes out as 0xC3 0xA9, and kept bytes come out as themselves.
bool TDbCharset::ToUtf8(QByteArrayView bytes, QByteArray &out) const
{
    if (IsUtf8() || isAscii(bytes))
        return false;
    out = KeptBytesUtf8::Encode(Decode(bytes));
    return true;
}

// The way back from ToUtf8: 0xC3 0xA9 becomes 0xE9 in LATIN1. Text beyond ASCII goes through
// Encode, so a character the set cannot hold throws EDbError here too.
QByteArray TDbCharset::FromUtf8(QByteArrayView utf8) const
{
    if (IsUtf8() || isAscii(utf8))
        return utf8.toByteArray();
    return Encode(KeptBytesUtf8::Decode(utf8));
}
