/*
 * Downloads the version page once per object and answers the named values from the stored lines.
 * Each getter goes through Fetch, so it works without a prior call and returns an empty text after
 * a failure; Error then holds the reason. The asynchronous network request is made to look
 * synchronous with a local event loop.
 */
#include "WebCheck.h"

#include "VersionPage.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

bool TKVWebCheck::Fetch()
{
    // A failure is remembered as well: later calls return false with the same error and do not try
    // again.
    if (FFetched)
        return FError.isEmpty();
    FFetched = true;
    // This setting applies to the whole process, not just this request.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(WebURL)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KorvaneSoftware"));
    request.setRawHeader("Accept", "text/html; charset=UTF-8");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A second guard in case the transfer time-out never fires (a silent connect).
    QTimer guard;
    guard.setSingleShot(true);
    // abort() makes the reply emit finished, which ends the loop below. With a limit of 30000 the
    // guard fires at 31000, after the transfer time-out had its chance.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(TimeoutMs + 1000);
    // A reply that is already finished would not signal again, and the loop would never quit. User
    // input is held back until the loop ends.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Both time-outs end as a cancelled operation, so this is tested first. The HTTP status comes
    // before the general error so that the message can name the number; it is 0 when no answer
    // came.
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        FError = QStringLiteral("the server did not answer within %1 seconds.")
                     .arg(TimeoutMs / 1000.0, 0, 'g', 3);
    else if (status >= 400)
        FError = QStringLiteral("the server answered with HTTP status %1.").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        FError = reply->errorString();
    // Deleted while its manager still exists, and after the last read from it.
    delete reply;
    if (!FError.isEmpty())
        return false;
    // Decoded once, so a character split between two network reads stays whole.
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty()) {
        FError = QStringLiteral("the version page is empty.");
        return false;
    }
    // The two-character line end is listed first, or it would split twice and leave empty lines.
    FDataList = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return true;
}

QString TKVWebCheck::GetPageValue(const QString &Name)
{
    if (!Fetch())
        return QString();
    return VersionPage::Value(FDataList, Name);
}

QString TKVWebCheck::GetVersion()
{
    return GetPageValue(QStringLiteral("fversion"));
}

QString TKVWebCheck::GetDate()
{
    return GetPageValue(QStringLiteral("fdate"));
}

QString TKVWebCheck::GetDownloadURL()
{
    return GetPageValue(QStringLiteral("furl"));
}
