/*
 * Streams one archive entry through libzip's read handle; open tests the size the archive
 * declares, and readData counts the bytes really unpacked against the same limit.
 */
#include "output/spreadsheet/ZipEntryDevice.h"

#include <zip.h>

TZipEntryDevice::TZipEntryDevice(zip *Archive, qint64 Index, qint64 Limit)
    : FArchive(Archive), FIndex(Index), FLimit(Limit)
{}

TZipEntryDevice::~TZipEntryDevice()
{
    // QIODevice's destructor does not reach this override, so an entry still open would keep its
    // libzip handle.
    close();
}

bool TZipEntryDevice::open(OpenMode Mode)
{
    if (Mode != QIODevice::ReadOnly)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An unknown size passes this test and is left to the count in readData.
    if (zip_stat_index(FArchive, zip_uint64_t(FIndex), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(FLimit)) {
        FExceeded = true;
        setErrorString(QStringLiteral("larger than the limit"));
        return false;
    }
    FRead = 0;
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
    FRead += n;
    // Exactly FLimit bytes pass: with a limit of 100, reads of 60 and 40 succeed, and one more
    // byte fails.
    if (FRead > FLimit) {
        FExceeded = true;
        setErrorString(QStringLiteral("larger than the limit"));
        return -1;
    }
    return n;
}
