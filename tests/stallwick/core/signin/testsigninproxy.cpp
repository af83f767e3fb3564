/*
 * Signs in through a local tinyproxy process that requires basic authentication, with the proxy
 * set up in the settings window. initTestCase starts the test server, writes a proxy configuration
 * on a free loopback port, starts tinyproxy and waits until it accepts connections. Each row
 * resets the server, builds a fresh SignInStandIn, saves the proxy with the right or the wrong
 * password and signs in. The checks cover the server's requests, the error message, the proxy
 * log's CONNECT line and that neither password shows up in the core's log lines. cleanupTestCase
 * drops the core and stops tinyproxy.
 */
#include "loginwindowdriver.h"
#include "signinfixture.h"
#include "testhome.h"
#include "windowlook.h"

#include <QCheckBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace LoginWindowDriver;

namespace {

// Milliseconds allowed for each network-bound QTRY wait.
constexpr int Wait = 30000;
const QString ProxyUser = QStringLiteral("dealer");
const QString ProxyPassword = QStringLiteral("Pr0xy-s3cret");
const QString SignInPassword = QStringLiteral("demo-oper1");
// Qt never sends requests for loopback names through a proxy; 0.0.0.0 is
// this machine's loopback too, and the test server's certificate names it.
const QString ServerHost = QStringLiteral("0.0.0.0");

quint16 freeLoopbackPort()
{
    // Without a proxy the probe listens directly, whatever application proxy an earlier row saved.
    QTcpServer probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    // Listening without a port takes any free one; its number is returned, or 0 when listening
    // fails.
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

// A sign-in through Debian's tinyproxy with basic authentication, set up in
// the settings window as an operator would.
class TestSignInProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInThroughTheProxy_data();
    void signInThroughTheProxy();

private:
    void saveProxy(const QString &password);
    QString proxyLog() const { return proxyFolder.filePath(QStringLiteral("tinyproxy.log")); }

    TestHome home;
    QTemporaryDir proxyFolder;
    DealerServer server;
    QProcess proxy;
    // Stays 0 until initTestCase finds a free port.
    quint16 proxyPort = 0;
    std::unique_ptr<SignInStandIn> core;
};

void TestSignInProxy::initTestCase()
{
    const QString tinyproxy = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    // Skipping in initTestCase skips every row of the class.
    if (tinyproxy.isEmpty())
        QSKIP("cannot run here: tinyproxy is not installed");
    QVERIFY(home.isValid());
    QVERIFY(proxyFolder.isValid());
    WindowLook::apply();
    QVERIFY2(server.start({ QStringLiteral("--cert-name"), ServerHost }),
        qPrintable(server.errorText()));
    // Makes every later connection trust the test server's certificate.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());

    proxyPort = freeLoopbackPort();
    QVERIFY(proxyPort != 0);
    const QString config = proxyFolder.filePath(QStringLiteral("tinyproxy.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Listens on and allows loopback only, requires the user and password, and logs connections to
    // the file that the rows search.
    file.write(
        QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                       "Allow 127.0.0.1\nBasicAuth %2 %3\nLogLevel Connect\nLogFile \"%4\"\n")
            .arg(proxyPort)
            .arg(ProxyUser, ProxyPassword, proxyLog())
            .toUtf8());
    file.close();
    proxy.setProcessChannelMode(QProcess::MergedChannels);
    // "-d" keeps tinyproxy in the foreground so that QProcess keeps hold of it.
    proxy.start(tinyproxy, { QStringLiteral("-d"), QStringLiteral("-c"), config });
    QVERIFY(proxy.waitForStarted());
    // Up once it takes connections.
    bool listening = false;
    // Up to 100 tries, each waiting up to a second plus a 100 ms pause; on failure the proxy log
    // is printed.
    for (int tries = 0; tries < 100 && !listening; ++tries) {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHost, proxyPort);
        listening = socket.waitForConnected(1000);
        if (!listening)
            QTest::qWait(100);
    }
    QVERIFY2(listening, readFileBytes(proxyLog()).constData());
}

void TestSignInProxy::cleanupTestCase()
{
    core.reset();
    if (proxy.state() != QProcess::NotRunning) {
        proxy.terminate();
        // Killed only if it has not stopped within 10 seconds.
        if (!proxy.waitForFinished(10000))
            proxy.kill();
        proxy.waitForFinished();
    }
}

void TestSignInProxy::saveProxy(const QString &password)
{
    NewLoginWindow *window = core->loginWindow();
    QVERIFY(window);
    QTest::mouseClick(
        window->findChild<QToolButton *>(QStringLiteral("pushButtonSettings")), Qt::LeftButton);
    auto *settings = FrameDriver::visibleTopLevel<SettingsWindow>();
    QVERIFY(settings);
    QTest::mouseClick(settings->findChild<QCheckBox *>(), Qt::LeftButton);
    const QList<QLineEdit *> edits = settings->findChildren<QLineEdit *>();
    // The four edits are filled in order as host, port, user and password, so the count guards
    // that order.
    QCOMPARE(edits.size(), 4);
    QTest::keyClicks(edits.at(0), QStringLiteral("127.0.0.1"));
    QTest::keyClicks(edits.at(1), QString::number(proxyPort));
    QTest::keyClicks(edits.at(2), ProxyUser);
    QTest::keyClicks(edits.at(3), password);
    QTest::mouseClick(
        settings->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    // After saving, the sign-in window is still there and the application proxy is set to the test
    // proxy's port.
    QVERIFY(core->loginWindow());
    QCOMPARE(QNetworkProxy::applicationProxy().port(), proxyPort);
}

void TestSignInProxy::signInThroughTheProxy_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signedIn");

    QTest::newRow("right proxy password") << ProxyPassword << true;
    QTest::newRow("wrong proxy password") << QStringLiteral("not-it") << false;
}

void TestSignInProxy::signInThroughTheProxy()
{
    QFETCH(QString, password);
    QFETCH(bool, signedIn);

    server.control("POST", QStringLiteral("/reset"), QJsonObject());
    core = std::make_unique<SignInStandIn>(server, QString(), ServerHost);
    // Proxy settings are cleared so that each row sets them from scratch.
    core->settings->setProxy(ProxySettings());
    Account oper1;
    oper1.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    oper1.setLogin(QStringLiteral("oper1"));
    oper1.setVerificationType(Account::Sms);
    core->startAuthorization({ oper1 }, &oper1);
    DialogDriver driver(&server, QStringLiteral("oper1"));
    saveProxy(password);
    // Marks taken before signing in so that only this row's log lines and requests are counted.
    const qint64 logMark = readFileBytes(proxyLog()).size();
    const int mark = server.requestMark();

    QTest::keyClicks(passwordEdit(core->loginWindow()), SignInPassword);
    QTest::mouseClick(enterButton(core->loginWindow()), Qt::LeftButton);
    if (signedIn) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
        // With the right password exactly one request reaches the server; with the wrong one none
        // does, and a network error message is shown.
        QCOMPARE(server.requestsSince(mark).size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(driver.messages.size(), 1, Wait);
        QCOMPARE(driver.messages.at(0).title, QStringLiteral("Authentication error"));
        QCOMPARE(driver.messages.at(0).text,
            QStringLiteral("Network error\nCheck internet connection or proxy settings"));
        QVERIFY(server.requestsSince(mark).isEmpty());
    }
    const QByteArray connect
        = QStringLiteral("CONNECT %1:%2").arg(ServerHost).arg(server.port()).toUtf8();
    // In both cases the proxy log records a CONNECT to the server's host and port.
    QTRY_VERIFY(readFileBytes(proxyLog()).mid(logMark).contains(connect));
    // Neither the sign-in password nor the proxy password may show up in any logged line.
    for (const QString &line : qAsConst(core->lines)) {
        QVERIFY2(!line.contains(SignInPassword), qPrintable(line));
        QVERIFY2(!line.contains(password), qPrintable(line));
    }
    core.reset();
}

QTEST_MAIN(TestSignInProxy)
#include "testsigninproxy.moc"
