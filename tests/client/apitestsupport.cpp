/*
 * Helpers for the client API tests: they build an API object aimed at a test server that records
 * every log line, read a header back from a logged request, and find log lines that hold secrets.
 */
#include "apitestsupport.h"

#include "client/clientconfig.h"
#include "dealerserver.h"

namespace ApiTestSupport {

std::unique_ptr<Rest::KorvaneDealerAPI> newApi(
    const DealerServer &server, QStringList *lines, const QString &keyPath)
{
    auto api = std::make_unique<Rest::KorvaneDealerAPI>();
    ClientConfig config;
    server.configure(config);
    api->setConfig(config);
    api->setKeyPath(keyPath);
    api->setLanguage(QStringLiteral("en"));
    // Every line the API can write, so that each test's look for secrets covers answers' bodies.
    api->setDebugLogEnabled(true);
    QObject::connect(api.get(), &Rest::KorvaneDealerAPI::log,
        [lines](const QString &text, bool) { lines->append(text); });
    return api;
}

QString loggedHeader(const QJsonObject &entry, const QString &name)
{
    for (const QJsonValue &header : entry.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = header.toArray();
        // Each logged header is a two-element array of name and value. Names compare
        // case-insensitively, and the first match wins.
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

QStringList linesWithSecrets(const QStringList &lines, const QStringList &secrets)
{
    QStringList found;
    for (const QString &line : lines) {
        for (const QString &secret : secrets) {
            // Empty secrets are skipped because every line contains the empty string. A line
            // holding two secrets is listed twice.
            if (!secret.isEmpty() && line.contains(secret))
                found.append(line);
        }
    }
    return found;
}

} // namespace ApiTestSupport
