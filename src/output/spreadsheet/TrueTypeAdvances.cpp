/*
 * Reads character widths straight from a font file's tables and adds them up to text widths. Load
 * copies the horizontal metrics and one character map into memory, then fills a table for the
 * first 256 characters; Width takes each character through Advance, which answers from that table
 * or searches the map with Glyph. The big-endian readers give 0 outside their data, so a short
 * table reads as zeros instead of running past its end. FindFontFile finds the path for a bare
 * file name, under a lock of its own.
 */
#include "output/spreadsheet/TrueTypeAdvances.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QtEndian>

namespace {

quint16 U16(const QByteArray &Data, qsizetype At)
{
    return At >= 0 && At + 2 <= Data.size() ? qFromBigEndian<quint16>(Data.constData() + At) : 0;
}

quint32 U32(const QByteArray &Data, qsizetype At)
{
    return At >= 0 && At + 4 <= Data.size() ? qFromBigEndian<quint32>(Data.constData() + At) : 0;
}

// Reads Size bytes at Offset, or nothing when the file is shorter.
QByteArray ReadAt(QFile &File, qint64 Offset, qint64 Size)
{
    if (Size <= 0 || Offset < 0 || Offset + Size > File.size() || !File.seek(Offset))
        return {};
    QByteArray data = File.read(Size);
    return data.size() == Size ? data : QByteArray();
}

} // namespace

bool TTrueTypeAdvances::Load(const QString &Path)
{
    *this = TTrueTypeAdvances();
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = ReadAt(file, 0, 12);
    const quint16 tableCount = U16(header, 4);
    // Each directory entry takes 16 bytes: a tag, a checksum, then the table's offset at 8 and its
    // length at 12.
    const QByteArray directory = ReadAt(file, 12, 16 * qint64(tableCount));
    auto table = [&](const char *Tag) -> QByteArray {
        for (quint16 i = 0; i < tableCount; ++i)
            if (directory.mid(16 * i, 4) == Tag)
                return ReadAt(file, U32(directory, 16 * i + 8), U32(directory, 16 * i + 12));
        return {};
    };
    const quint16 unitsPerEm = U16(table("head"), 18);
    const quint16 metrics = U16(table("hhea"), 34);
    QByteArray advances = table("hmtx");
    if (unitsPerEm == 0 || metrics == 0 || advances.size() < 4 * qsizetype(metrics))
        return false;
    advances.truncate(4 * qsizetype(metrics)); // the side bearings after them are not needed

    // The Unicode map: the full repertoire (format 12) before the basic plane (format 4).
    const QByteArray cmap = table("cmap");
    QByteArray best;
    int bestRank = 0;
    for (quint16 i = 0; i < U16(cmap, 2); ++i) {
        const quint16 platform = U16(cmap, 4 + 8 * i);
        const quint16 encoding = U16(cmap, 6 + 8 * i);
        const qsizetype at = U32(cmap, 8 + 8 * i);
        const quint16 format = U16(cmap, at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode || (format != 4 && format != 12))
            continue;
        const int rank = format == 12 ? 2 : 1;
        const qsizetype length = format == 12 ? qsizetype(U32(cmap, at + 4)) : U16(cmap, at + 2);
        // Only a higher rank replaces the choice, so among equals the first subtable stays; one
        // whose stated length runs past the table is passed over.
        if (rank > bestRank && length > 0 && at + length <= cmap.size()) {
            best = cmap.mid(at, length);
            bestRank = rank;
        }
    }
    if (best.isEmpty())
        return false;
    FUnitsPerEm = unitsPerEm;
    FAdvances = advances;
    FCharMap = best;
    // Glyph reads FCharMap, so this runs after the fields are set. A font may hold fewer metrics
    // than glyphs; the glyphs past the end share the last advance.
    for (char32_t c = 0; c < 256; ++c)
        FLatin1[c] = U16(FAdvances, 4 * qMin<qsizetype>(Glyph(c == 0xA0 ? 0x20 : c), metrics - 1));
    return true;
}

quint32 TTrueTypeAdvances::Glyph(char32_t Char) const
{
    const QByteArray &m = FCharMap;
    if (U16(m, 0) == 12) {
        // Groups of 12 bytes (first, last, first glyph), in order.
        qsizetype lo = 0, hi = U32(m, 12);
        // A group of characters 0x41 to 0x5A with first glyph 36 gives 0x43 the glyph 36 + 2 = 38.
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            const qsizetype at = 16 + 12 * mid;
            if (Char < U32(m, at))
                hi = mid;
            else if (Char > U32(m, at + 4))
                lo = mid + 1;
            else
                return U32(m, at + 8) + (Char - U32(m, at));
        }
        return 0;
    }
    if (Char > 0xFFFF)
        return 0;
    // Segments by their last character, then their first, deltas and range offsets.
    const qsizetype segments = U16(m, 6) / 2;
    // With 3 segments the ends lie at 14, the starts at 22 after 2 bytes of padding, the deltas at
    // 28 and the range offsets at 34.
    const qsizetype ends = 14, starts = ends + 2 * segments + 2;
    const qsizetype deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
    // Finds the first segment that ends at or after Char; if that one starts after Char, the
    // character falls in a gap and has no glyph.
    qsizetype lo = 0, hi = segments;
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (U16(m, ends + 2 * mid) < Char)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= segments || U16(m, starts + 2 * lo) > Char)
        return 0;
    const quint16 delta = U16(m, deltas + 2 * lo);
    const quint16 range = U16(m, ranges + 2 * lo);
    // Deltas wrap at 16 bits: character 65 with delta 65507 gives 65572 - 65536 = glyph 36.
    if (range == 0)
        return quint16(Char + delta);
    // The range offset counts bytes from its own slot, so that slot's position is part of the sum.
    const quint16 glyph = U16(m, ranges + 2 * lo + range + 2 * (Char - U16(m, starts + 2 * lo)));
    return glyph == 0 ? 0 : quint16(glyph + delta);
}

quint16 TTrueTypeAdvances::Advance(char32_t Char) const
{
    // A no-break space is as wide as a space, whatever glyph the font maps it to.
    if (Char == 0xA0)
        Char = 0x20;
    if (Char < 256)
        return FLatin1[Char];
    const qsizetype metrics = FAdvances.size() / 4;
    return metrics == 0 ? 0 : U16(FAdvances, 4 * qMin<qsizetype>(Glyph(Char), metrics - 1));
}

double TTrueTypeAdvances::Width(QStringView Text, double PixelsPerEm) const
{
    if (!IsLoaded())
        return 0;
    quint64 units = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        char32_t c = Text[i].unicode();
        // A surrogate pair counts as one character; a lone half is looked up as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), Text[++i].unicode());
        units += Advance(c);
    }
    return double(units) * PixelsPerEm / FUnitsPerEm;
}

QString FindFontFile(const QString &FileName)
{
    static QMutex lock;
    static QHash<QString, QString> found;
    // Held during the walk too, so a second caller waits for the result.
    QMutexLocker guard(&lock);
    if (const auto it = found.constFind(FileName); it != found.cend())
        return it.value();
    QString path;
    const QStringList roots =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("fonts"),
                                  QStandardPaths::LocateDirectory);
    // A plain walk comparing names: a name filter would build a regular expression.
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (path.isEmpty() && it.hasNext()) {
            it.next();
            if (it.fileName() == FileName)
                path = it.filePath();
        }
        if (!path.isEmpty())
            break;
    }
    // A miss is kept as well, as an empty path, so a font installed after it is not found while
    // the process runs.
    found.insert(FileName, path);
    return path;
}
