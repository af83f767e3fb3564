#include "restclienttestsupport.h"

#include "client/clientconfig.h"
#include "keysmith/rsakey.h"
#include "platform/data/standardpointlistcreater.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace RestClientTestSupport {

ServerCodeCreater::ServerCodeCreater(DealerServer *server, const QString &login)
    : server(server), login(login)
{ }

IVerificationCodeInputProcess *ServerCodeCreater::create()
{
    return new ServerCodeProcess(this);
}

ServerCodeProcess::ServerCodeProcess(ServerCodeCreater *creater) : creater(creater) { }

void ServerCodeProcess::start(const QString &)
{
    ++creater->started;
    if (creater->onStart)
        creater->onStart();
    QTimer::singleShot(0, this, &ServerCodeProcess::answer);
}

void ServerCodeProcess::answer()
{
    if (creater->cancel)
        emit signaler->canceled();
    else
        emit signaler->finished(creater->server->lastCode(creater->login));
}

IPointList *CountingPointListCreater::create()
{
    ++created;
    return StandardPointListCreater().create();
}

std::unique_ptr<RestClient> newClient(const DealerServer &server, QStringList *lines)
{
    auto client = std::make_unique<RestClient>();
    ClientConfig config;
    server.configure(config);
    client->setClientConfig(config);
    client->setLanguage(QStringLiteral("en"));
    client->pointListCreater = new CountingPointListCreater;
    client->setDebugLogEnabled(true);
    QObject::connect(client->IAccess::signaler, &AccessSignaler::log,
        [lines](const QString &text, bool) { lines->append(text); });
    return client;
}

CountingPointListCreater *creatorOf(RestClient *client)
{
    return static_cast<CountingPointListCreater *>(client->pointListCreater);
}

QJsonObject faultRule(const QString &method, const QString &path, const QJsonObject &action)
{
    return QJsonObject { { "method", method }, { "path", path }, { "times", 0 },
        { "action", action } };
}

QJsonObject errorAction(const QString &code, int status, const QString &message)
{
    QJsonObject action { { "type", "error" }, { "code", code }, { "status", status } };
    if (!message.isNull())
        action.insert("message", message);
    return action;
}

QByteArray newPublicKeyBlob()
{
    const std::unique_ptr<Keysmith::RsaKey> key(
        Keysmith::RsaKey::generate(Keysmith::RsaKey::Bits1024));
    return key ? key->publicKeyData(Keysmith::RsaKey::Blob) : QByteArray();
}

Reply signIn(RestClient *client, const QString &iden, const QString &login, const QString &password)
{
    QSignalSpy connected(client->IAccess::signaler, &AccessSignaler::connected);
    client->login(iden, login, password);
    if (!waitFor(connected, 1))
        return Reply(false, QStringLiteral("no answer"));
    return replyAt(connected, 0, 0);
}

QString operatorKeyCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("operator.private.key"));
    QFile::remove(path);
    QFile::copy(DealerServer::operatorKeyPath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

bool waitFor(QSignalSpy &spy, int count)
{
    while (spy.count() < count) {
        if (!spy.wait(AnswerWait))
            return false;
    }
    return true;
}

bool waitForLines(const QStringList &lines, const QString &prefix, int count)
{
    const auto matching = [&lines, &prefix] {
        int found = 0;
        for (const QString &line : lines)
            found += line.startsWith(prefix) ? 1 : 0;
        return found;
    };
    for (int waited = 0; matching() < count; waited += 10) {
        if (waited > AnswerWait)
            return false;
        QTest::qWait(10);
    }
    return matching() == count;
}

Reply replyAt(const QSignalSpy &spy, int index, int argument)
{
    return spy.at(index).at(argument).value<Reply>();
}

QString methodAndPath(const QJsonObject &entry)
{
    return entry.value("method").toString() + ' '
        + QUrl::fromPercentEncoding(entry.value("path").toString().toUtf8())
              .remove(QStringLiteral("/api/v2/"));
}

QStringList methodsAndPaths(const QList<QJsonObject> &entries)
{
    QStringList found;
    for (const QJsonObject &entry : entries)
        found.append(methodAndPath(entry));
    return found;
}

bool ServerFixture::startServer()
{
    if (!server.start())
        return false;
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    return true;
}

void ServerFixture::resetServer()
{
    server.control("POST", QStringLiteral("/reset"), QJsonObject());
    lines.clear();
}

std::unique_ptr<RestClient> ServerFixture::signedIn(
    const QString &iden, const QString &login, const QString &password)
{
    auto client = newClient(server, &lines);
    if (login == QLatin1String("oper1"))
        client->setPrivateKey(operatorKeyCopy(keyDir));
    if (!signIn(client.get(), iden, login, password).isOk())
        return nullptr;
    return client;
}

} // namespace RestClientTestSupport
