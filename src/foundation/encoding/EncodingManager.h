#pragma once

#include "Encoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// Result of the content test: pure 7-bit ASCII, well-formed UTF-8, or anything else.
enum TEncodeType
{
    etUSASCII = 0,
    etUTF8 = 1,
    etANSI = 2
};

// The one UTF-8 encoding without byte-order mark: what "UTF-8" means throughout the program.
inline constexpr TEncoding UTF8WithoutBOMEncoding = TEncoding::UTF8WithoutBOM();

// The encoding a content-test result reads as: ASCII and UTF-8 as UTF-8 without mark,
// anything else as ANSI.
TEncoding EncodingForEncodeType(TEncodeType type);

// The encoding a file without a byte-order mark is read in: the one its head declares
// (DeclaredEncoding); else UTF-8 for ASCII or well-formed UTF-8, and also for UTF-8 text
// beside stray bytes (a binary value in a dump, a byte of another code page in a comment),
// whose bytes UTF-8 keeps as they are; ANSI for bytes that hold no UTF-8 sequence at all.
TEncoding DetectContentEncoding(QByteArrayView bytes);
// The same test without the declaration: for files the program wrote itself, such as a
// workspace, whose tabs' texts may declare anything.
TEncoding DetectBytesEncoding(QByteArrayView bytes);

// The program's vocabulary of encodings: the five it offers, their display names, the
// aliases scripts and settings may use, the lists for the open and save dialogs and the
// content test.
class TEncodingManager
{
public:
    struct Entry
    {
        QStringView name;
        TEncoding encoding;
    };

    constexpr TEncodingManager() = default;

    // "Auto-Detect,ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE": index 0 asks for detection.
    QString GetLoadEncodingsCSVList() const;
    // "ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE" whatever IncludeNoBOM says.
    QString GetSaveEncodingsCSVList(bool IncludeNoBOM = true) const;

    // "UTF-8", "UTF-8 with BOM", "UTF-16BE", "UTF-16LE" or "ANSI"; empty for none.
    QString GetEncodingDisplayName(const TEncoding &Encoding) const;
    // A registered name (any letter case), "UNICODE", "UNICODE BIG ENDIAN" or
    // "UTF-8 WITHOUT BOM"; none for anything else.
    TEncoding GetEncodingFromName(const QString &Name) const;
    // The standard spelling of a name or alias; a registered name comes back as passed.
    // Raises Exception "Encoding %s not found." for anything else.
    QString GetStandardEncodingName(const QString &AInput) const;
    void GetEncodingInfoFromSaveDialogEncodingChoice(const QString &Name,
                                                     TEncoding &Encoding) const;

    // The content test; reads each byte at most once and allocates nothing.
    static TEncodeType TryDetectEncoding(const char *Source, qsizetype Len);
    static TEncodeType TryDetectEncoding(QByteArrayView bytes)
    {
        return TryDetectEncoding(bytes.data(), bytes.size());
    }

    // The registered encodings, in the order of the dialogs' lists.
    static constexpr std::array<Entry, 5> FEncodingList{{
        {u"UTF-8", TEncoding::UTF8WithoutBOM()},
        {u"UTF-8 with BOM", TEncoding::UTF8()},
        {u"UTF-16LE", TEncoding::Unicode()},
        {u"UTF-16BE", TEncoding::BigEndianUnicode()},
        {u"ANSI", TEncoding::ANSI()},
    }};
};

// The process-wide encoding manager. It holds no state that needs building at run time, so
// it is usable from any static initialiser.
extern const TEncodingManager EncodingManager;
