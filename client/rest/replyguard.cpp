#include "client/rest/replyguard.h"

#include <QNetworkReply>

namespace Rest {

ReplyGuard::ReplyGuard(QNetworkReply *reply, qint64 maximumSize)
    : QObject(reply), reply(reply), maximumSize(maximumSize)
{
    timer.setSingleShot(true);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::checkSize);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyGuard::checkSize);
}

void ReplyGuard::setDeadline(int milliseconds)
{
    connect(&timer, &QTimer::timeout, this, [this, milliseconds] {
        abortWith(QStringLiteral("No complete answer within %1 ms").arg(milliseconds));
    });
    timer.start(milliseconds);
}

QString ReplyGuard::abortReason() const
{
    return reason;
}

void ReplyGuard::release()
{
    timer.stop();
    disconnect(reply, nullptr, this, nullptr);
}

// The answer stays in the reply until it has finished, so what the reply holds is what has come;
// a length announced beforehand is believed at once.
void ReplyGuard::checkSize()
{
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (reply->bytesAvailable() > maximumSize || announced > maximumSize)
        abortWith(QStringLiteral("Answer larger than %1 bytes").arg(maximumSize));
}

void ReplyGuard::abortWith(const QString &text)
{
    if (!reason.isEmpty())
        return;
    reason = text;
    timer.stop();
    reply->abort();
}

} // namespace Rest
