#include "LogFile.h"

#include <QFileInfo>
#include <QLocale>

QString TLogFile::TimeStamp(const QDateTime &When)
{
    const QLocale locale;
    return locale.toString(When.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(When.time(), QLocale::LongFormat);
}

QString TLogFile::RolloverName(const QString &FileName, const QDateTime &When)
{
    QString stamp = TimeStamp(When);
    for (QChar &c : stamp) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            c = u'-';
    }
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    QString base = FileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(" - ") + stamp + QStringLiteral(".log");
}

bool TLogFile::AddLine(const QString &AMessage, bool AShowTime)
{
    if (FFilename.isEmpty())
        return false;
    // The clock is read only when a line needs it: a spool file asks for no time on its rows.
    const QDateTime now = (AShowTime || FMaxFileSize > 0) ? Now() : QDateTime();
    if (FMaxFileSize > 0) {
        if (!Open())
            return false;
        if (OpenFileSize() > FMaxFileSize) {
            Close();
            // When the move fails the file is kept and written on; it is never truncated.
            if (QFile::rename(FFilename, RolloverName(FFilename, now))) {
                FCreated = false;
                FAppend = false;
            }
        }
    }
    QString line = AMessage + QStringLiteral("\r\n");
    if (AShowTime)
        line = TimeStamp(now) + u' ' + line;
    return TIncrementalTextFile::Add(line);
}
