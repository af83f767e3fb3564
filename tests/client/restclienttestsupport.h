#ifndef TESTS_CLIENT_RESTCLIENTTESTSUPPORT_H
#define TESTS_CLIENT_RESTCLIENTTESTSUPPORT_H

#include "client/ipointlistcreater.h"
#include "client/iverificationcodeinputprocess.h"
#include "client/iverificationcodeinputprocesscreater.h"
#include "client/restclient.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DealerServer;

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
// it emits is appended to lines.
std::unique_ptr<RestClient> newClient(const DealerServer &server, QStringList *lines);
CountingPointListCreater *creatorOf(RestClient *client);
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

} // namespace RestClientTestSupport

#endif
