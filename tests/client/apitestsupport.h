#ifndef TESTS_CLIENT_APITESTSUPPORT_H
#define TESTS_CLIENT_APITESTSUPPORT_H

#include "client/rest/apireply.h"
#include "client/rest/korvanedealerapi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

class DealerServer;

namespace ApiTestSupport {

constexpr int ReplyWait = 20000;

// Waits for a holder's one signal and takes it over; null when it never came (the holder is
// then left alone, since the transport may still fill it).
template<class T> std::unique_ptr<Rest::ApiReply<T>> waitForReply(Rest::ApiReply<T> *reply)
{
    QSignalSpy spy(reply->signaler, &Rest::ReplySignaler::signal);
    if (spy.isEmpty() && !spy.wait(ReplyWait))
        return nullptr;
    return std::unique_ptr<Rest::ApiReply<T>>(reply);
}

// An API object aimed at the server, with every log line it emits, debug lines too, appended to
// lines.
std::unique_ptr<Rest::KorvaneDealerAPI> newApi(
    const DealerServer &server, QStringList *lines, const QString &keyPath = QString());

// The value of a header in a request log entry, or a null text when the request had none.
QString loggedHeader(const QJsonObject &entry, const QString &name);

// The lines that hold any of the secrets.
QStringList linesWithSecrets(const QStringList &lines, const QStringList &secrets);

} // namespace ApiTestSupport

#endif
