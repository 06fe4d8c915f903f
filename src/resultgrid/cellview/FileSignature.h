#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// The kind of a file told by its first four bytes: "ico", "tif", "zip", "gif", "pdf", "png",
// "7z", "gz", "jpg", "bmp", or empty when fewer than four bytes are given or none matches.
class TFileSignature
{
public:
    static QString Kind(QByteArrayView Head);
    // Reads ahead without moving the device's position.
    static QString Kind(QIODevice &Stream);
    // The kinds the image viewer shows: jpg, png, gif, bmp, ico and tif.
    static bool IsImageKind(const QString &Kind);
    static bool IsImageStream(QIODevice &Stream) { return IsImageKind(Kind(Stream)); }
};
