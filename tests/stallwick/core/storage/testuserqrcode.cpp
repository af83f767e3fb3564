/*
 * Tests userQrPayload and writeUserQrCode using outside tools. openssl makes real RSA private key
 * BLOBs, zbarimg reads the written image back, and openssl checks the key recovered from it. The
 * 1024-bit and 4096-bit keys are made once in initTestCase and shared by every test. init clears
 * the data folder and recreates the user folder before each test. writeImage writes through a
 * StagePoint and a StageUser, and imagePath is the single file every test inspects.
 */
#include "stallwick/core/storage/userqrcode.h"

#include "stallwick/core/storage/datafolder.h"
#include "testhome.h"

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <QImage>
#include <QTest>

class TestUserQrCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void payload_data();
    void payload();
    void imageDecodesToPayload();
    void imageReplacedOnlyWhenWritten_data();
    void imageReplacedOnlyWhenWritten();

private:
    QByteArray privateKeyBlob(int bits) const;
    QByteArray decodeImage(const QString &path) const;
    bool writeImage(int pointId, const QByteArray &privateKey) const;
    QString imagePath() const;

    TestHome home;
    QByteArray key1024;
    QByteArray key4096;
};

// A private key BLOB made by the openssl command-line tool.
QByteArray TestUserQrCode::privateKeyBlob(int bits) const
{
    // The PEM key from genpkey is piped into openssl rsa to be converted. An empty result from a
    // failed first step makes the size checks in initTestCase fail.
    const PeerResult pem = runPeer("openssl",
        { "genpkey", "-algorithm", "RSA", "-pkeyopt",
            QStringLiteral("rsa_keygen_bits:%1").arg(bits) });
    if (pem.exitCode != 0)
        return QByteArray();
    return runPeer("openssl", { "rsa", "-outform", "MSBLOB" }, pem.output).output;
}

QByteArray TestUserQrCode::decodeImage(const QString &path) const
{
    // Returns an empty array when zbarimg fails, so any comparison with a payload then fails.
    const PeerResult result = runPeer("zbarimg", { "--raw", "-q", "-Sbinary", path });
    return result.exitCode == 0 ? result.output : QByteArray();
}

// The image of user "abc" of the given point, with the stored values of both.
bool TestUserQrCode::writeImage(int pointId, const QByteArray &privateKey) const
{
    StagePoint point(
        pointId, "Kiosk", true, AddressRecord(), PointSerialType::Other, PointType::Cashin);
    StageUser user(&point, "abc", "Anna", true, SignatureType::Capi);
    // The new login is not the stored value. imageDecodesToPayload compares against a payload
    // built from "abc", so the image must still carry the stored login.
    user.login()->setNewValue("edited");
    return writeUserQrCode(&user, privateKey, imagePath());
}

QString TestUserQrCode::imagePath() const
{
    return DataFolder().keysFolderPath() + "/p1_Kiosk/uabc_Anna/uabc_Anna_QR.png";
}

void TestUserQrCode::initTestCase()
{
    QVERIFY(home.isValid());
    key1024 = privateKeyBlob(1024);
    key4096 = privateKeyBlob(4096);
    // The BLOB sizes depend only on the bit counts. 596 plus the 12-byte head for "abc" gives the
    // 608-byte payload checked below.
    QCOMPARE(key1024.size(), 596);
    QCOMPARE(key4096.size(), 2324);
}

void TestUserQrCode::init()
{
    // Removing the data folder leaves only an empty user folder, so the file listing at the end of
    // a test can be exact.
    QDir(DataFolder().absolutePath()).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(imagePath()).absolutePath()));
}

void TestUserQrCode::payload_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("pointId");
    QTest::addColumn<QByteArray>("head");

    // Heads are compared as hex so that differing bytes print readably. The point ids include one
    // above 65535 and a negative one.
    QTest::newRow("three Latin letters")
        << "abc" << 1 << QByteArray::fromHex("010003616263000000010254");
    QTest::newRow("Latin-1 letter") << QStringLiteral("jörg") << 70000
                                    << QByteArray::fromHex("0100046af6726700011170") + "\x02\x54";
    QTest::newRow("Cyrillic becomes question marks")
        << QStringLiteral("оп") << -2 << QByteArray::fromHex("0100023f3ffffffffe0254");
}

void TestUserQrCode::payload()
{
    QFETCH(QString, login);
    QFETCH(int, pointId);
    QFETCH(QByteArray, head);

    // The payload must be the head followed by the key, unchanged.
    const QByteArray payload = userQrPayload(login, pointId, key1024);
    QCOMPARE(payload.size(), head.size() + key1024.size());
    QCOMPARE(payload.left(head.size()).toHex(), head.toHex());
    QCOMPARE(payload.mid(head.size()), key1024);
}

void TestUserQrCode::imageDecodesToPayload()
{
    const QByteArray payload = userQrPayload("abc", 1, key1024);
    // 12 head bytes for login "abc" plus the 596-byte key.
    QCOMPARE(payload.size(), 608);
    QVERIFY(writeImage(1, key1024));

    QCOMPARE(decodeImage(imagePath()), payload);
    const PeerResult check = runPeer("openssl", { "rsa", "-inform", "MSBLOB", "-check", "-noout" },
        decodeImage(imagePath()).mid(12));
    QVERIFY2(check.exitCode == 0, check.errors.constData());

    const QImage image(imagePath());
    QCOMPARE(image.size(), QSize(1024, 1024));
    // The code starts 50 pixels in from the top left: pixel 50,50 is dark, and its left and upper
    // neighbours are light.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(49, 50)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(50, 49)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::black));
    // The top row of the code opens with the seven dark modules of one finder
    // pattern and closes with those of another: they give the module size and
    // the modules per side (93 for 608 bytes at level M).
    int finderEnd = 50;
    while (QColor(image.pixel(finderEnd, 50)) == Qt::black)
        ++finderEnd;
    int codeEnd = 1023;
    while (QColor(image.pixel(codeEnd, 50)) == Qt::white)
        --codeEnd;
    const int moduleSize = (finderEnd - 50) / 7;
    QCOMPARE(finderEnd - 50, 7 * moduleSize);
    QCOMPARE((codeEnd + 1 - 50) % moduleSize, 0);
    // 974/93 truncates to 10, the largest module size at which 93 modules fit in the 974 pixels
    // right of the margin. With that size, finderEnd is 120 and codeEnd is 979.
    const int modules = (codeEnd + 1 - 50) / moduleSize;
    QCOMPARE(modules, 93);
    QCOMPARE(moduleSize, 974 / modules);
    QCOMPARE(modeOf(imagePath()), ownerOnly());
}

void TestUserQrCode::imageReplacedOnlyWhenWritten_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("written");

    QTest::newRow("1024-bit key replaces the image") << 1024 << true;
    QTest::newRow("4096-bit key does not fit") << 4096 << false;
}

void TestUserQrCode::imageReplacedOnlyWhenWritten()
{
    QFETCH(int, bits);
    QFETCH(bool, written);

    const QByteArray first = userQrPayload("abc", 1, QByteArray(32, 'k'));
    QVERIFY(writeImage(1, QByteArray(32, 'k')));
    // The bytes as they were before the second write, used to show that a refused write leaves the
    // file untouched.
    const QByteArray before = readFileBytes(imagePath());

    const QByteArray second = userQrPayload("abc", 2, bits == 1024 ? key1024 : key4096);
    // The 4096-bit key makes the payload too large, so the write reports failure and the first
    // image must stay as it was.
    QCOMPARE(writeImage(2, bits == 1024 ? key1024 : key4096), written);
    QCOMPARE(decodeImage(imagePath()), written ? second : first);
    if (!written)
        QCOMPARE(readFileBytes(imagePath()), before);
    // Hidden files are listed too, so a leftover temporary file from replacing the image would
    // fail this check.
    QCOMPARE(QDir(QFileInfo(imagePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList { "uabc_Anna_QR.png" });
}

QTEST_GUILESS_MAIN(TestUserQrCode)
#include "testuserqrcode.moc"
