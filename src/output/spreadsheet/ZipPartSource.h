#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

struct zip;
struct zip_source;

// The data of one zip entry read from byte arrays and files one after the other, so a large
// part written in pieces goes into the archive without being put together first. It must live
// until the archive is closed or discarded.
class TZipPartSource
{
public:
    void AddBytes(const QByteArray &Bytes);
    void AddFile(const QString &Path);
    // A libzip source reading the pieces; the archive frees it, not this object.
    zip_source *Source(zip *Archive);

private:
    struct TPiece
    {
        QByteArray Bytes;
        QString Path; // a file when not empty
        qint64 Size = 0;
    };
    static qint64 Callback(void *Self, void *Data, quint64 Length, int Command);
    qint64 Read(char *Data, qint64 Length);
    qint64 Fail(int ZipError, int SystemError);

    std::vector<TPiece> FPieces;
    size_t FPiece = 0;
    qint64 FOffset = 0; // within the current piece
    QFile FFile;
    int FZipError = 0;
    int FSystemError = 0;
};
