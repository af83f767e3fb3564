#include "client/rest/replyguard.h"

#include <QNetworkReply>

namespace Rest {

ReplyGuard::ReplyGuard(QNetworkReply *reply, qint64 maximumSize)
    : QObject(reply), reply(reply), maximumSize(maximumSize)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] { abortFor(Verdict::TooLate); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::checkSize);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyGuard::checkSize);
}

void ReplyGuard::setDeadline(int milliseconds)
{
    deadline = milliseconds;
    timer.start(milliseconds);
}

ReplyGuard::Verdict ReplyGuard::verdict() const
{
    return ending;
}

QString ReplyGuard::abortReason() const
{
    switch (ending) {
    case Verdict::TooLarge:
        return QStringLiteral("Answer larger than %1 bytes").arg(maximumSize);
    case Verdict::TooLate:
        return QStringLiteral("No complete answer within %1 ms").arg(deadline);
    case Verdict::Kept:
        break;
    }
    return QString();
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
        abortFor(Verdict::TooLarge);
}

void ReplyGuard::abortFor(Verdict reason)
{
    if (ending != Verdict::Kept)
        return;
    ending = reason;
    timer.stop();
    reply->abort();
}

} // namespace Rest
