#pragma once

#include <QIODevice>

struct zip;

// One entry of an open zip archive as a sequential read-only device, so a large part can be
// streamed through an XML reader without being held in memory. An entry larger than Limit
// unpacked is refused: at open when the archive declares such a size, else when reading
// passes it (a declared size may lie); Exceeded() then tells the two failures apart.
class TZipEntryDevice : public QIODevice
{
public:
    TZipEntryDevice(zip *Archive, qint64 Index, qint64 Limit);
    ~TZipEntryDevice() override;

    bool open(OpenMode Mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool Exceeded() const { return FExceeded; }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip *FArchive;
    qint64 FIndex;
    qint64 FLimit;
    qint64 FRead = 0;
    bool FExceeded = false;
    struct zip_file *FFile = nullptr;
};
