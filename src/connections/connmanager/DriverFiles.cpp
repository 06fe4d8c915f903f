#include "DriverFiles.h"

#include <QFile>
#include <QStringList>

int LibraryBitness(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(5);
    if (head.size() < 5 || !head.startsWith("\x7f"
                                            "ELF"))
        return 0;
    switch (head.at(4)) {
    case 1:
        return 32;
    case 2:
        return 64;
    default:
        return 0;
    }
}

QString PickDLLForBitness(const QString &AFiles, const QString &ADelimiter)
{
    for (const QString &entry : AFiles.split(ADelimiter)) {
        const QString file = entry.trimmed();
        if (!file.isEmpty() && LibraryBitness(file) != 32)
            return file;
    }
    return QString();
}
