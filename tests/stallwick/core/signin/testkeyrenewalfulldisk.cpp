// The operator's key renewal into a folder on a small tmpfs, filled until
// only a few pages are free. Mounting one needs root; elsewhere the test
// reports itself skipped.

#include "keyrenewalkit.h"
#include "loginwindowdriver.h"
#include "operatorkeyfiles.h"
#include "signinfixture.h"
#include "smallfilesystem.h"
#include "testhome.h"
#include "windowlook.h"

#include <QTest>

#include <memory>
#include <tuple>

using namespace KeyRenewalKit;
using namespace LoginWindowDriver;
using OperatorKeyFiles::writeBytes;

namespace {

// Timeout in milliseconds for every waiting check below, including the wait for the next signed
// request.
constexpr int Wait = 30000;
// Bytes per free page, so the row with two free pages asks leaveRoom for 2 * 4096 = 8192 bytes.
constexpr qint64 Page = 4096;
const QString Password = QStringLiteral("demo-oper1");

} // namespace

class TestKeyRenewalFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void renewalOnAFullDisk_data();
    void renewalOnAFullDisk();

private:
    QString keys() const { return disk->filePath(QStringLiteral("keys")); }
    // Path prefix of the key pair; each key file name is this plus ".private.key" or
    // ".public.key".
    QString base() const { return keys() + QStringLiteral("/agent_oper1"); }
    NewLoginWindow *editableLoginWindow() const;

    TestHome home;
    DealerServer server;
    // A fresh file system is made for each data row in init and dropped in cleanup.
    std::unique_ptr<SmallFileSystem> disk;
    std::unique_ptr<SignInStandIn> core;
    std::unique_ptr<DialogDriver> driver;
    QByteArray oldPrivate;
    QByteArray oldPublic;
};

void TestKeyRenewalFullDisk::initTestCase()
{
    QVERIFY(home.isValid());
    // A throwaway instance only to learn whether a small file system can be made here; a non-empty
    // reason skips the whole test case before the server starts.
    const SmallFileSystem probe;
    if (!probe.whyNot().isEmpty())
        QSKIP(qPrintable(probe.whyNot()));
    WindowLook::apply();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // Makes the test server's certificate accepted by default for the connections the sign-in
    // opens.
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    // The seeded pair is read once and written back onto each row's new disk, so every row starts
    // from the same bytes.
    std::tie(oldPrivate, oldPublic) = seededKeyPair();
    QVERIFY(!oldPrivate.isEmpty() && !oldPublic.isEmpty());
}

// The operator's key pair on the small file system, and a sign-in window
// that remembers it.
void TestKeyRenewalFullDisk::init()
{
    // Clears server state left by the previous row.
    server.control("POST", QStringLiteral("/reset"), QJsonObject());
    disk = std::make_unique<SmallFileSystem>();
    QVERIFY2(disk->whyNot().isEmpty(), qPrintable(disk->whyNot()));
    QVERIFY(QDir().mkpath(keys()));
    QVERIFY(writeBytes(base() + ".private.key", oldPrivate));
    QVERIFY(writeBytes(base() + ".public.key", oldPublic));
    core = std::make_unique<SignInStandIn>(server, WindowLook::russian());
    driver = std::make_unique<DialogDriver>(&server, QStringLiteral("oper1"));
    const Account oper1 = seededAccount(base() + QStringLiteral(".private.key"));
    // The one remembered account points at the private key on the small disk and is passed as the
    // selected account.
    core->startAuthorization({ oper1 }, &oper1);
}

void TestKeyRenewalFullDisk::cleanup()
{
    // Released in the reverse order of creation, so the file system is the last to go.
    driver.reset();
    core.reset();
    disk.reset();
}

NewLoginWindow *TestKeyRenewalFullDisk::editableLoginWindow() const
{
    NewLoginWindow *window = nullptr;
    // Polls until a login window exists and is enabled, keeping the last pointer seen; on timeout
    // it yields nullptr, which each caller rejects with QVERIFY.
    return QTest::qWaitFor([&] { return (window = core->loginWindow()) && window->isEnabled(); })
        ? window
        : nullptr;
}

void TestKeyRenewalFullDisk::renewalOnAFullDisk_data()
{
    QTest::addColumn<int>("freePages");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<QString>("failedFile");

    // Each key file takes a page.
    QTest::newRow("no room") << 0 << false << "agent_oper1.unconfirmed.private.key";
    // With one free page the first file fits and writing the second fails, so the message names
    // the unconfirmed public key.
    QTest::newRow("room for the private key only")
        << 1 << false << "agent_oper1.unconfirmed.public.key";
    QTest::newRow("room for both key files") << 2 << true << "";
}

// A new key pair that could not be written whole is never sent: the operator
// reads why, the old key files stay byte for byte, and the next sign-in signs
// with the key the server knows. With room for it the renewal goes through.
void TestKeyRenewalFullDisk::renewalOnAFullDisk()
{
    QFETCH(int, freePages);
    QFETCH(bool, renewed);
    QFETCH(QString, failedFile);

    // Fills the disk until only freePages * Page bytes remain, for example 4096 for one page.
    QVERIFY(disk->leaveRoom(freePages * Page));
    // Queued answers the driver gives: the key path prefix for the file question and the server's
    // code for the code question.
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    // Only requests after this mark are examined, so earlier traffic cannot count as an upload.
    const int mark = server.requestMark();
    NewLoginWindow *window = editableLoginWindow();
    QVERIFY(window);
    QTest::keyClicks(passwordEdit(window), Password);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(createKeyButton(window), Qt::LeftButton);

    const QString privatePath = base() + QStringLiteral(".private.key");
    const QString publicPath = base() + QStringLiteral(".public.key");
    if (renewed) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
        QVERIFY(driver->messages.isEmpty());
        const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploadedKey(uploads.at(0)), readFileBytes(publicPath));
        // Equal moduli from the private and public files show that the two files on disk form one
        // pair.
        const QByteArray modulus = opensslModulus(privatePath, false);
        QVERIFY(modulus.startsWith("Modulus="));
        QCOMPARE(opensslModulus(publicPath, true), modulus);
        QVERIFY(readFileBytes(privatePath) != oldPrivate);
        QVERIFY(nextRequestIsSigned(*core, server, Wait));
        return;
    }
    // Failure path: exactly one message must reach the operator.
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
    QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));
    QCOMPARE(driver->messages.at(0).text.split('\n'),
        QStringList({ "Can't write key to file", keys() + '/' + failedFile, "The disk is full." }));
    QVERIFY(keyUploads(server.requestsSince(mark)).isEmpty());
    // Only the two old files remain, sorted by name, so no unconfirmed file is left behind.
    QCOMPARE(QDir(keys()).entryList(QDir::Files, QDir::Name),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QCOMPARE(readFileBytes(privatePath), oldPrivate);
    QCOMPARE(readFileBytes(publicPath), oldPublic);

    // The same window signs in plainly with the old key.
    window = editableLoginWindow();
    QVERIFY(window);
    QCOMPARE(core->finished, 0);
    // Selecting first makes the typed password replace the earlier text instead of adding to it.
    passwordEdit(window)->selectAll();
    QTest::keyClicks(passwordEdit(window), Password);
    QTest::mouseClick(enterButton(window), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    // The sign-in must use the old private key path, which the server still knows.
    QCOMPARE(core->signedIn.keyPath(), privatePath);
    QVERIFY(nextRequestIsSigned(*core, server, Wait));
}

QTEST_MAIN(TestKeyRenewalFullDisk)
#include "testkeyrenewalfulldisk.moc"
