/*
 * Compares the leading bytes of a buffer or device with a signature table; the first match names
 * the kind, which the image test looks up in its own list.
 */
#include "resultgrid/cellview/FileSignature.h"

#include <QIODevice>

namespace {

struct TSignature
{
    const char *Bytes;
    // Stored because a signature may hold zero bytes: ico starts with one, so strlen would give 0.
    int Length;
    const char *Kind;
};

// Tried in this order; the shorter signatures come last so a longer one wins.
constexpr TSignature Signatures[] = {
    {"\x00\x00\x01\x00", 4, "ico"}, {"\x49\x49\x2A\x00", 4, "tif"}, {"\x4D\x4D\x00\x2A", 4, "tif"},
    {"\x4D\x4D\x00\x2B", 4, "tif"}, {"\x50\x4B\x03\x04", 4, "zip"}, {"\x47\x49\x46\x38", 4, "gif"},
    {"\x25\x50\x44\x46", 4, "pdf"}, {"\x89\x50\x4E\x47", 4, "png"}, {"\x37\x7A\xBC\xAF", 4, "7z"},
    {"\x1F\x8B\x08", 3, "gz"},      {"\x49\x20\x49", 3, "tif"},     {"\xFF\xD8\xFF", 3, "jpg"},
    {"\x42\x4D", 2, "bmp"},
};

} // namespace

QString TFileSignature::Kind(QByteArrayView Head)
{
    // Keeps first() within the view, as no signature exceeds 4 bytes; a longer one needs this
    // limit and the peek size raised.
    if (Head.size() < 4)
        return QString();
    for (const TSignature &s : Signatures)
        if (Head.first(s.Length) == QByteArrayView(s.Bytes, s.Length))
            return QString::fromLatin1(s.Kind);
    return QString();
}

QString TFileSignature::Kind(QIODevice &Stream)
{
    return Kind(QByteArrayView(Stream.peek(4)));
}

bool TFileSignature::IsImageKind(const QString &Kind)
{
    // Spelled as in the table, since the match is case-sensitive; an empty kind gives false.
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("png"),
                                       QStringLiteral("gif"), QStringLiteral("bmp"),
                                       QStringLiteral("ico"), QStringLiteral("tif")};
    return images.contains(Kind);
}
