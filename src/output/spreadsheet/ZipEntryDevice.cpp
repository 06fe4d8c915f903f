#include "output/spreadsheet/ZipEntryDevice.h"

#include <zip.h>

TZipEntryDevice::TZipEntryDevice(zip *Archive, qint64 Index) : FArchive(Archive), FIndex(Index) {}

TZipEntryDevice::~TZipEntryDevice()
{
    close();
}

bool TZipEntryDevice::open(OpenMode Mode)
{
    if (Mode != QIODevice::ReadOnly)
        return false;
    FFile = zip_fopen_index(FArchive, zip_uint64_t(FIndex), 0);
    if (!FFile) {
        setErrorString(QString::fromUtf8(zip_strerror(FArchive)));
        return false;
    }
    return QIODevice::open(Mode);
}

void TZipEntryDevice::close()
{
    if (FFile)
        zip_fclose(FFile);
    FFile = nullptr;
    if (isOpen())
        QIODevice::close();
}

qint64 TZipEntryDevice::readData(char *Data, qint64 MaxSize)
{
    if (!FFile)
        return -1;
    const zip_int64_t n = zip_fread(FFile, Data, zip_uint64_t(MaxSize));
    if (n < 0) {
        setErrorString(QString::fromUtf8(zip_file_strerror(FFile)));
        return -1;
    }
    return n;
}
