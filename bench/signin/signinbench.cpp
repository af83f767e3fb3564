// Signs the seeded key operator in 200 times through the sign-in windows and
// RestClient against the local dealer server, timing each from Enter in the
// password field to the client's connected signal. The baseline makes the same
// sign-in requests with curl over one reused TLS connection; the same sign-ins
// through RestClient::login alone tell what the windows add. The three run in
// rounds, each round in another order, so that none gains from its place.

#include "stallwick/core/signin/authorizationprocess.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/windows/settingswindow.h"

#include "client/clientconfig.h"
#include "client/restclient.h"
#include "dealerserver.h"
#include "bench/figures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int Rounds = 10;
constexpr int SignInsPerRound = 20;
constexpr int SignIns = Rounds * SignInsPerRound;
constexpr int AnswerWait = 30000;
const QString Login = QStringLiteral("oper1");
const QString Password = QStringLiteral("demo-oper1");

// The password field of the sign-in window: the one that hides its text.
QLineEdit *passwordEdit(NewLoginWindow *window)
{
    const auto edits = window->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (edit->echoMode() == QLineEdit::Password)
            return edit;
    }
    return nullptr;
}

// The milliseconds from send() to the client's connected signal, or a
// negative value when the sign-in failed or no answer came.
double timeToConnected(RestClient &client, const std::function<void()> &send)
{
    QEventLoop loop;
    QElapsedTimer timer;
    double elapsed = -1;
    bool ok = false;
    const auto connection = QObject::connect(
        client.IAccess::signaler, &AccessSignaler::connected, [&](const Reply &reply) {
            elapsed = timer.nsecsElapsed() / 1e6;
            ok = reply.isOk();
            loop.quit();
        });
    QTimer::singleShot(AnswerWait, &loop, &QEventLoop::quit);
    timer.start();
    send();
    if (elapsed < 0)
        loop.exec();
    QObject::disconnect(connection);
    return ok ? elapsed : -1;
}

// One sign-in through a new sign-in process, as the program makes one for every
// sign-in; the milliseconds from Enter to connected, or a negative value.
double timedSignIn(RestClient &client, const Account &account)
{
    AuthorizationProcess process(&client, new SettingsWindow);
    process.setAccount(account);
    process.start();
    QApplication::processEvents();
    NewLoginWindow *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<NewLoginWindow *>(widget); login && login->isVisible())
            window = login;
    }
    QLineEdit *password = window ? passwordEdit(window) : nullptr;
    if (!password)
        return -1;
    QTest::keyClicks(password, Password);

    return timeToConnected(client, [password] { QTest::keyClick(password, Qt::Key_Return); });
}

void aimAt(RestClient &client, const DealerServer &server)
{
    ClientConfig config;
    server.configure(config);
    client.setClientConfig(config);
    client.setLanguage(QStringLiteral("en"));
}

// The times of one way of signing in, gathered over the rounds.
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

Account keyOperator()
{
    Account account;
    account.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    account.setLogin(Login);
    account.setKeyPath(DealerServer::operatorKeyPath());
    account.setVerificationType(Account::Key);
    return account;
}

// RestClient::login alone, without windows: what the sign-in costs below them.
double timedLogin(RestClient &client)
{
    return timeToConnected(client,
        [&client] { client.login(QString::fromLatin1(DealerServer::NorthIden), Login, Password); });
}

// One round of the baseline: the same POST of "session" from one curl
// process, its configuration (with the password) on standard input, never the
// command line. The first request, which also opens the connection, is not
// counted: the clients' connections are open already.
void curlRound(const QString &curl, const DealerServer &server, const QString &caFile, Side &side)
{
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/v2/session").arg(server.port());
    const QByteArray body = QJsonDocument(
        QJsonObject { { "Iden", DealerServer::NorthIden }, { "Login", Login },
            { "Password",
                Password } }).toJson(QJsonDocument::Compact);
    QByteArray quotedBody = body;
    quotedBody.replace('\\', "\\\\").replace('"', "\\\"");
    QByteArray config = "silent\nheader = \"Content-Type: application/json\"\n"
                        "data-binary = \""
        + quotedBody + "\"\nwrite-out = \"%{http_code} %{time_total}\\n\"\n";
    for (int i = 0; i <= SignInsPerRound; ++i)
        config += "url = \"" + url.toUtf8() + "\"\noutput = \"/dev/null\"\n";
    QProcess process;
    process.start(curl, { "--cacert", caFile, "-K", "-" });
    process.write(config);
    process.closeWriteChannel();
    process.waitForFinished((SignInsPerRound + 1) * AnswerWait);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    int counted = 0;
    for (int i = 1; i < lines.size() && counted < SignInsPerRound; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() == 2 && fields.at(0) == "200") {
            side.add(fields.at(1).toDouble() * 1000);
            ++counted;
        }
    }
    side.failures += SignInsPerRound - counted;
}

void printSide(const Side &side)
{
    std::printf(
        "%-36s median %7.2f ms  failures %d\n", side.name, median(side.times), side.failures);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    DealerServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    const QString caFile = server.control("GET", "/status").toObject().value("caFile").toString();

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        std::printf("curl (the baseline) is not installed\n");

    RestClient windowsClient;
    aimAt(windowsClient, server);
    RestClient loneClient;
    aimAt(loneClient, server);
    const Account account = keyOperator();
    std::vector<Side> sides;
    sides.emplace_back("sign-in windows + RestClient", [&](Side &side) {
        for (int i = 0; i < SignInsPerRound; ++i)
            side.add(timedSignIn(windowsClient, account));
    });
    sides.emplace_back("RestClient::login alone", [&](Side &side) {
        for (int i = 0; i < SignInsPerRound; ++i)
            side.add(timedLogin(loneClient));
    });
    if (!curl.isEmpty())
        sides.emplace_back("curl, one connection (baseline)",
            [&](Side &side) { curlRound(curl, server, caFile, side); });

    std::printf("%d sign-ins of %s each way, one at a time, in %d rounds\n", SignIns,
        qPrintable(Login), Rounds);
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
    const double windows = median(sides[0].times);
    const double client = median(sides[1].times);
    const double baseline = sides.size() > 2 ? median(sides[2].times) : 0;
    if (baseline > 0)
        std::printf("ratio windows / curl: %.2f\n", windows / baseline);
    if (client > 0)
        std::printf("ratio windows / RestClient alone: %.2f\n", windows / client);
    return failures == 0 ? 0 : 1;
}
