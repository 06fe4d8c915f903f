#pragma once

#include <QString>
#include <QStringList>

// Fetches the version page once and reads values from it. The request goes through
// QNetworkAccessManager (system proxy, user agent "KorvaneSoftware", always from the server)
// inside a local event loop; a transfer that takes longer than TimeoutMs is abandoned.
class TKVWebCheck
{
public:
    QString WebURL;
    int TimeoutMs = 30000;

    // Fetches when not fetched yet; false when the page could not be had (Error says why).
    bool Fetch();
    const QString &Error() const { return FError; }
    const QStringList &Lines() const { return FDataList; }

    QString GetVersion();
    QString GetDate();
    QString GetDownloadURL();

private:
    QString GetPageValue(const QString &Name);
    QStringList FDataList;
    QString FError;
    bool FFetched = false;
};
