// Changes a point's title 500 times through RestClient against the local
// dealer server (a PUT with a JSON body, one at a time), timing each from the
// call to the client's pointUpdated signal. The baseline makes the same PUTs
// with curl over one reused TLS connection; reads of the same point through
// RestClient tell what a request costs the client when nothing changes. The
// three run in rounds, each round in another order, so that none gains from
// its place.

#include "bench/figures.h"
#include "dealerserver.h"

#include "client/clientconfig.h"
#include "client/restclient.h"
#include "platform/data/stagepoint.h"
#include "platform/data/standardpointlistcreater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int Rounds = 10;
constexpr int RequestsPerRound = 50;
constexpr int AnswerWait = 30000;
constexpr int PointId = 17;
const QString Iden = DealerServer::NorthIden;
const QString Login = QStringLiteral("smsoper");
const QString Password = QStringLiteral("demo-sms");

// The times of one way of sending, gathered over the rounds.
struct Side
{
    Side(const char *name, std::function<void(Side &)> round) : name(name), round(std::move(round))
    { }

    const char *name;
    std::function<void(Side &)> round;
    std::vector<double> times;
    int failures = 0;

    void add(double milliseconds)
    {
        if (milliseconds < 0)
            ++failures;
        else
            times.push_back(milliseconds);
    }
};

// Alternating titles, so that every PUT changes the point.
QString title(int request)
{
    return QStringLiteral("Киоск %1").arg(request % 2);
}

// Sends one request at a time and times it from the call to its answer.
class OneAtATime
{
public:
    OneAtATime()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    }

    // The milliseconds from send() to answer(), or a negative value when the
    // answer was a failure or none came in time.
    double time(const std::function<void()> &send)
    {
        answered = false;
        succeeded = false;
        timer.start(AnswerWait);
        clock.start();
        send();
        if (!answered)
            loop.exec();
        timer.stop();
        return answered && succeeded ? elapsed : -1;
    }

    void answer(bool success)
    {
        elapsed = clock.nsecsElapsed() / 1e6;
        answered = true;
        succeeded = success;
        loop.quit();
    }

private:
    QEventLoop loop;
    QTimer timer;
    QElapsedTimer clock;
    double elapsed = 0;
    bool answered = false;
    bool succeeded = false;
};

void changeRound(RestClient &client, Side &side)
{
    OneAtATime sender;
    const auto connection
        = QObject::connect(client.IRepository::signaler, &RepositorySignaler::pointUpdated,
            [&sender](IStagePoint *, const Reply &reply) { sender.answer(reply.isOk()); });
    for (int i = 0; i < RequestsPerRound; ++i) {
        StagePoint point(PointId, title(i + 1), true, AddressRecord(), PointSerialType::Set,
            PointType::JavaMobile);
        point.title()->setNewValue(title(i));
        side.add(sender.time([&] { client.updatePoint(&point); }));
    }
    QObject::disconnect(connection);
}

void readRound(RestClient &client, Side &side)
{
    OneAtATime sender;
    const auto connection = QObject::connect(client.IRepository::signaler,
        &RepositorySignaler::pointByIdLoaded, [&sender](IPointList *list, const Reply &reply) {
            delete list;
            sender.answer(reply.isOk());
        });
    for (int i = 0; i < RequestsPerRound; ++i)
        side.add(sender.time([&] { client.loadPointById(PointId); }));
    QObject::disconnect(connection);
}

bool signIn(RestClient &client)
{
    OneAtATime sender;
    const auto connection = QObject::connect(client.IAccess::signaler, &AccessSignaler::connected,
        [&sender](const Reply &reply) { sender.answer(reply.isOk()); });
    const bool signedIn = sender.time([&] { client.login(Iden, Login, Password); }) >= 0;
    QObject::disconnect(connection);
    return signedIn;
}

// One sign-in made with curl itself, so that the baseline has a session of
// its own; the password travels only through a pipe.
QString curlSessionKey(const QString &curl, const QString &base, const QString &caFile)
{
    QProcess process;
    process.start(curl,
        { "-s", "--cacert", caFile, "-H", "Content-Type: application/json", "--data-binary", "@-",
            base + "/session" });
    process.write(QJsonDocument(
        QJsonObject { { "Iden", Iden }, { "Login", Login }, { "Password", Password } })
                      .toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    process.waitForFinished(AnswerWait);
    return QJsonDocument::fromJson(process.readAllStandardOutput())
        .object()
        .value("SessionKey")
        .toString();
}

// One round of the baseline: the same PUTs from one curl process, its
// configuration (with the session key) on standard input. The first request,
// which also opens the connection, is not counted: the client's connection is
// open already.
void curlRound(const QString &curl, const QString &base, const QString &caFile,
    const QString &sessionKey, Side &side)
{
    // Each PUT after "next" with options of its own (curl resets them there).
    QByteArray config;
    for (int i = 0; i <= RequestsPerRound; ++i) {
        QByteArray body = QJsonDocument(QJsonObject { { "IsActive", true }, { "Title", title(i) } })
                              .toJson(QJsonDocument::Compact);
        body.replace('\\', "\\\\").replace('"', "\\\"");
        const QByteArrayList options { "silent", "request = \"PUT\"",
            "cacert = \"" + caFile.toUtf8() + "\"", "header = \"Content-Type: application/json\"",
            "header = \"Authorization: Korvane " + sessionKey.toUtf8() + "\"",
            "write-out = \"%{http_code} %{time_total}\\n\"", "data-binary = \"" + body + "\"",
            "url = \"" + base.toUtf8() + "/Points/" + QByteArray::number(PointId) + "\"",
            "output = \"/dev/null\"" };
        config += (i ? "next\n" : "") + options.join('\n') + '\n';
    }
    QProcess process;
    process.start(curl, { "-K", "-" });
    process.write(config);
    process.closeWriteChannel();
    process.waitForFinished((RequestsPerRound + 1) * AnswerWait);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    int counted = 0;
    for (int i = 1; i < lines.size() && counted < RequestsPerRound; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() == 2 && fields.at(0) == "200") {
            side.add(fields.at(1).toDouble() * 1000);
            ++counted;
        }
    }
    side.failures += RequestsPerRound - counted;
}

void aimAt(RestClient &client, const DealerServer &server)
{
    ClientConfig config;
    server.configure(config);
    client.setClientConfig(config);
    client.setLanguage(QStringLiteral("en"));
    client.pointListCreater = new StandardPointListCreater;
}

void printSide(const Side &side)
{
    std::printf(
        "%-36s median %7.3f ms  failures %d\n", side.name, median(side.times), side.failures);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    DealerServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    server.setOperator(
        QJsonObject { { "iden", Iden }, { "login", Login }, { "verification", "none" } });
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    const QString caFile = server.control("GET", "/status").toObject().value("caFile").toString();
    const QString base = QStringLiteral("https://127.0.0.1:%1/api/v2").arg(server.port());

    RestClient changer;
    aimAt(changer, server);
    RestClient reader;
    aimAt(reader, server);
    if (!signIn(changer) || !signIn(reader)) {
        std::fprintf(stderr, "the sign-in failed\n");
        return 1;
    }
    std::vector<Side> sides;
    sides.emplace_back(
        "RestClient, a point's title (PUT)", [&](Side &side) { changeRound(changer, side); });
    sides.emplace_back(
        "RestClient, the point read (GET)", [&](Side &side) { readRound(reader, side); });
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString curlKey = curl.isEmpty() ? QString() : curlSessionKey(curl, base, caFile);
    if (!curlKey.isEmpty())
        sides.emplace_back("curl, one connection (baseline, PUT)",
            [&](Side &side) { curlRound(curl, base, caFile, curlKey, side); });
    else
        std::printf("curl (the baseline) is not installed or could not sign in\n");

    std::printf(
        "%d requests each way, one at a time, in %d rounds\n", Rounds * RequestsPerRound, Rounds);
    for (int round = 0; round < Rounds; ++round) {
        for (size_t k = 0; k < sides.size(); ++k) {
            Side &side = sides[(round + k) % sides.size()];
            side.round(side);
        }
    }
    int failures = 0;
    for (const Side &side : sides) {
        printSide(side);
        failures += side.failures;
    }
    const double change = median(sides[0].times);
    const double read = median(sides[1].times);
    const double baseline = sides.size() > 2 ? median(sides[2].times) : 0;
    if (baseline > 0)
        std::printf("ratio RestClient PUT / curl PUT: %.3f\n", change / baseline);
    if (read > 0)
        std::printf("ratio RestClient PUT / RestClient GET: %.3f\n", change / read);
    return failures == 0 ? 0 : 1;
}
