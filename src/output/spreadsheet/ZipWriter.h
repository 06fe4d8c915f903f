#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

class TZipPartSource;

// Writes a new zip archive entry by entry, each deflated as it is read, with the Zip64 records an
// entry or archive beyond 4 GB needs. Failures raise EExportError "Cannot write "<Shown>": <the
// system's reason>".
class TZipWriter
{
public:
    // Writes from the start of an open, empty file, which stays open (Finish flushes it); Shown
    // names the file in messages.
    TZipWriter(int Handle, const QString &Shown);
    ~TZipWriter();
    TZipWriter(const TZipWriter &) = delete;
    TZipWriter &operator=(const TZipWriter &) = delete;

    void Add(const QByteArray &Name, TZipPartSource &Data);
    // Writes the central directory and closes the file.
    void Finish();

private:
    void Start();
    struct TEntry
    {
        QByteArray Name;
        quint32 Crc = 0;
        quint64 Size = 0, Packed = 0, Offset = 0;
        bool Zip64 = false;
    };
    [[noreturn]] void Fail(const QString &Why) const;
    void Write(const QByteArray &Bytes);
    void Write(const char *Data, qint64 Length);

    QFile FFile;
    QString FShown;
    quint16 FDosTime = 0, FDosDate = 0;
    std::vector<TEntry> FEntries;
    QByteArray FOut; // compressed bytes waiting for the file
};
