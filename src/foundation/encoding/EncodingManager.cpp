/*
 * Sorts raw bytes into ASCII, UTF-8 or anything else, and translates between encodings and their
 * names. DetectContentEncoding lets a declaration in the text win and otherwise falls to
 * DetectBytesEncoding, which runs the strict byte test TryDetectEncoding and softens its verdict
 * for mostly-UTF-8 text. The name lookups compare without regard to case against the constant
 * table FEncodingList and a few aliases. No call changes shared state, so they can be made in any
 * order.
 */
#include "EncodingManager.h"

#include "DeclaredEncoding.h"

#include "platform/KeptBytesUtf8.h"

#include "platform/Exception.h"

#include <cstring>

TEncoding EncodingForEncodeType(TEncodeType type)
{
    return type == etANSI ? TEncoding::ANSI() : UTF8WithoutBOMEncoding;
}

TEncoding DetectContentEncoding(QByteArrayView bytes)
{
    if (const TEncoding declared = DeclaredEncoding(bytes))
        return declared;
    return DetectBytesEncoding(bytes);
}

TEncoding DetectBytesEncoding(QByteArrayView bytes)
{
    const TEncodeType type = TEncodingManager::TryDetectEncoding(bytes);
    // One stray byte makes the strict test answer etANSI for the whole text. For C3 A9 FF it stops
    // at FF, yet C3 A9 is a UTF-8 sequence, so the text is still read as UTF-8.
    if (type == etANSI && KeptBytesUtf8::HoldsMultiByteSequence(bytes))
        return UTF8WithoutBOMEncoding;
    return EncodingForEncodeType(type);
}

// constinit makes the compiler reject any change that would need construction at run time. The
// extern declaration in the header gives this const object external linkage.
constinit const TEncodingManager EncodingManager{};

QString TEncodingManager::GetLoadEncodingsCSVList() const
{
    return QStringLiteral("Auto-Detect,ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE");
}

QString TEncodingManager::GetSaveEncodingsCSVList(bool IncludeNoBOM) const
{
    Q_UNUSED(IncludeNoBOM);
    return QStringLiteral("ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE");
}

QString TEncodingManager::GetEncodingDisplayName(const TEncoding &Encoding) const
{
    // There is no default branch: the Ansi case leaves the switch and shares the final return, and
    // a compiler that warns about switches can point out a newly added kind.
    switch (Encoding.kind()) {
    case TEncoding::Kind::None:
        return {};
    case TEncoding::Kind::UTF8WithoutBOM:
        return QStringLiteral("UTF-8");
    case TEncoding::Kind::UTF8:
        return QStringLiteral("UTF-8 with BOM");
    case TEncoding::Kind::UTF16BE:
        return QStringLiteral("UTF-16BE");
    case TEncoding::Kind::UTF16LE:
        return QStringLiteral("UTF-16LE");
    case TEncoding::Kind::Ansi:
        break;
    }
    return QStringLiteral("ANSI");
}

// Knows fewer aliases than GetStandardEncodingName: "UTF8 WITH BOM" gives none here, so such a
// name must be standardised first.
TEncoding TEncodingManager::GetEncodingFromName(const QString &Name) const
{
    if (Name.compare(u"UNICODE", Qt::CaseInsensitive) == 0)
        return TEncoding::Unicode();
    if (Name.compare(u"UNICODE BIG ENDIAN", Qt::CaseInsensitive) == 0)
        return TEncoding::BigEndianUnicode();
    if (Name.compare(u"UTF-8 WITHOUT BOM", Qt::CaseInsensitive) == 0)
        return UTF8WithoutBOMEncoding;
    for (const Entry &entry : FEncodingList) {
        if (Name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.encoding;
    }
    return {};
}

QString TEncodingManager::GetStandardEncodingName(const QString &AInput) const
{
    for (const Entry &entry : FEncodingList) {
        if (AInput.compare(entry.name, Qt::CaseInsensitive) == 0)
            return AInput;
    }
    auto is = [&AInput](QStringView alias) {
        return AInput.compare(alias, Qt::CaseInsensitive) == 0;
    };
    if (is(u"UNICODE"))
        return QStringLiteral("UTF-16LE");
    if (is(u"UNICODE BIG ENDIAN"))
        return QStringLiteral("UTF-16BE");
    if (is(u"UTF8 WITH BOM"))
        return QStringLiteral("UTF-8 with BOM");
    if (is(u"UTF-8 WITHOUT BOM") || is(u"UTF8 WITHOUT BOM") || is(u"UTF-8 NOBOM") ||
        is(u"UTF8 NOBOM"))
        return QStringLiteral("UTF-8");
    throw Exception(QStringLiteral("Encoding %1 not found.").arg(AInput));
}

void TEncodingManager::GetEncodingInfoFromSaveDialogEncodingChoice(const QString &Name,
                                                                   TEncoding &Encoding) const
{
    Encoding = GetEncodingFromName(Name);
}

namespace {

inline bool fourAscii(const unsigned char *p)
{
    // memcpy allows p to be unaligned. The mask tests the top bit of all four bytes at once, so
    // the byte order of the machine doesn't matter; four readable bytes are required.
    quint32 word;
    std::memcpy(&word, p, 4);
    return (word & 0x80808080u) == 0;
}

inline bool inRange(unsigned char b, unsigned char lo, unsigned char hi)
{
    return b >= lo && b <= hi;
}

} // namespace

TEncodeType TEncodingManager::TryDetectEncoding(const char *Source, qsizetype Len)
{
    // Empty input counts as ASCII, which EncodingForEncodeType turns into UTF-8 without a mark.
    if (!Source || Len <= 0)
        return etUSASCII;
    const auto *p = reinterpret_cast<const unsigned char *>(Source);
    qsizetype i = 0;
    while (i + 4 <= Len && fourAscii(p + i))
        i += 4;
    while (i < Len && p[i] < 0x80)
        ++i;
    if (i == Len)
        return etUSASCII;

    // Invariant: everything before i is ASCII or complete sequences. Each break on a bad byte
    // leaves i below Len, which the final return reads as etANSI.
    while (i < Len) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            if (Len - i > 4 && fourAscii(p + i))
                i += 4;
            else
                ++i;
            continue;
        }
        int length;
        // The narrowed limits shut out overlong forms and values above U+10FFFF: E0 80 80 fails
        // because 80 is below A0, and F4 90 80 80 fails because 90 is above 8F.
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        if (inRange(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            lo = 0xA0;
        } else if (inRange(lead, 0xE1, 0xEF)) {
            length = 3; // ED included: encoded surrogates count as UTF-8
        } else if (lead == 0xF0) {
            length = 4;
            lo = 0x90;
        } else if (inRange(lead, 0xF1, 0xF3)) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4;
            hi = 0x8F;
        } else {
            break; // 80-C1, F5-FF
        }
        // The length test must come first, as it keeps the reads inside the buffer. A sequence cut
        // off by the end, such as a final E2 82, therefore makes the text etANSI.
        if (Len - i < length || !inRange(p[i + 1], lo, hi))
            break;
        bool ok = true;
        for (int k = 2; k < length; ++k) {
            if (!inRange(p[i + k], 0x80, 0xBF)) {
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
        i += length;
    }
    return i == Len ? etUTF8 : etANSI;
}
