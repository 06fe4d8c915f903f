#pragma once

#include <QIODevice>

struct zip;

// One entry of an open zip archive as a sequential read-only device, so a large part can be
// streamed through an XML reader without being held in memory.
class TZipEntryDevice : public QIODevice
{
public:
    TZipEntryDevice(zip *Archive, qint64 Index);
    ~TZipEntryDevice() override;

    bool open(OpenMode Mode) override;
    void close() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip *FArchive;
    qint64 FIndex;
    struct zip_file *FFile = nullptr;
};
