#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

// The advance widths of a TrueType or OpenType font file, read from its character map and
// horizontal metrics alone: a few tens of kilobytes instead of a loaded font face. Widths are
// the font's design widths, without kerning or hinting.
class TTrueTypeAdvances
{
public:
    // False when the file cannot be read or lacks the tables (nothing is kept then).
    bool Load(const QString &Path);
    bool IsLoaded() const { return FUnitsPerEm > 0; }

    // A text's width at a size of PixelsPerEm; characters the font lacks count as its
    // missing-glyph box.
    double Width(QStringView Text, double PixelsPerEm) const;
    // One character's advance in font units.
    quint16 Advance(char32_t Char) const;

private:
    quint32 Glyph(char32_t Char) const;

    quint16 FUnitsPerEm = 0;
    QByteArray FAdvances; // hmtx: an advance and a side bearing, 4 bytes a glyph
    QByteArray FCharMap;  // one cmap subtable, format 4 or 12
    std::array<quint16, 256> FLatin1{};
};

// Where a font file of this name lies in the system's font folders (cached), or empty.
QString FindFontFile(const QString &FileName);
