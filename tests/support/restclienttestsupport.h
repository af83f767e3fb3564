#ifndef TESTS_SUPPORT_RESTCLIENTTESTSUPPORT_H
#define TESTS_SUPPORT_RESTCLIENTTESTSUPPORT_H

#include "client/ipointlistcreater.h"
#include "client/iverificationcodeinputprocess.h"
#include "client/iverificationcodeinputprocesscreater.h"
#include "client/restclient.h"

#include <QJsonObject>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "dealerserver.h"

namespace RestClientTestSupport {

constexpr int AnswerWait = 20000;

// The operator's part in a code entry: types the code the server issued last
// to login, or closes the entry when cancel is set.
class ServerCodeCreater : public IVerificationCodeInputProcessCreater
{
public:
    ServerCodeCreater(DealerServer *server, const QString &login);
    IVerificationCodeInputProcess *create() override;

    DealerServer *server;
    QString login;
    bool cancel = false;
    int started = 0;
    // Runs when an entry is shown, before the code is typed.
    std::function<void()> onStart;
};

class ServerCodeProcess : public QObject, public IVerificationCodeInputProcess
{
public:
    explicit ServerCodeProcess(ServerCodeCreater *creater);
    void start(const QString &phone) override;

private:
    void answer();

    ServerCodeCreater *creater;
};

// The data library's creator, counting the lists it makes.
class CountingPointListCreater : public IPointListCreater
{
public:
    IPointList *create() override;

    int created = 0;
};

// A client aimed at the server with a counting list creator; every log line
// it emits, debug lines too, is appended to lines.
std::unique_ptr<RestClient> newClient(const DealerServer &server, QStringList *lines);
CountingPointListCreater *creatorOf(RestClient *client);
// A fault rule of the server that acts on every matching request.
QJsonObject faultRule(const QString &method, const QString &path, const QJsonObject &action);
QJsonObject errorAction(const QString &code, int status, const QString &message = QString());
// The public key blob of a new 1024-bit key pair; empty when none could be made.
QByteArray newPublicKeyBlob();
// Signs in and waits for connected; the reply it carried.
Reply signIn(
    RestClient *client, const QString &iden, const QString &login, const QString &password);
// The seeded operator key copied into dir, owner-only.
QString operatorKeyCopy(const QTemporaryDir &dir);
// Waits until spy holds count emissions.
bool waitFor(QSignalSpy &spy, int count);
// Waits until lines holds count lines that start with prefix.
bool waitForLines(const QStringList &lines, const QString &prefix, int count);
Reply replyAt(const QSignalSpy &spy, int index, int argument);
// Logged requests as "METHOD path", the path decoded and below the base path.
QString methodAndPath(const QJsonObject &entry);
QStringList methodsAndPaths(const QList<QJsonObject> &entries);

// The local dealer server with its seeded data, and what a client test keeps
// around it: a folder for keys and the client's log lines.
class ServerFixture
{
protected:
    // Starts the server and trusts its test CA.
    bool startServer();
    // Puts the seeded data back and forgets the log lines.
    void resetServer();
    // A client signed in to the server, with the seeded operator key for the
    // key operator "oper1"; null when the sign-in failed.
    std::unique_ptr<RestClient> signedIn(
        const QString &iden = QString::fromLatin1(DealerServer::NorthIden),
        const QString &login = QStringLiteral("oper1"),
        const QString &password = QStringLiteral("demo-oper1"));

    DealerServer server;
    QTemporaryDir keyDir;
    QStringList lines;
};

} // namespace RestClientTestSupport

#endif
