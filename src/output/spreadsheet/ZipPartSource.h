#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The data of one zip entry read from byte arrays and files one after the other, so a large
// part written in pieces goes into the archive without being put together first.
class TZipPartSource
{
public:
    void AddBytes(const QByteArray &Bytes);
    // The first Size bytes of an open file, read by position (the handle stays the caller's).
    void AddFile(int Handle, qint64 Size);

    qint64 Size() const;
    // Up to Length bytes (0 at the end); -1 on a read error, with ErrorString set.
    qint64 Read(char *Data, qint64 Length);
    QString ErrorString() const { return FError; }

private:
    struct TPiece
    {
        QByteArray Bytes;
        qint64 Size = 0;
        int Handle = -1; // an open file when not negative
    };

    std::vector<TPiece> FPieces;
    size_t FPiece = 0;
    qint64 FOffset = 0; // within the current piece
    QString FError;
};
