#include "keysmith/rsakey.h"

#include "keysmith/generationstop.h"

#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using Keysmith::GenerationStop;
using Keysmith::RsaKey;

Q_DECLARE_METATYPE(RsaKey::Format)
Q_DECLARE_METATYPE(RsaKey::Hash)
Q_DECLARE_METATYPE(RsaKey::Size)

enum class Loaded { Nothing, KeyPair, PublicOnly };
Q_DECLARE_METATYPE(Loaded)

enum class FailingOperation {
    LoadGarbage,
    LoadEcKey,
    SignWithPublicOnlyKey,
    VerifyBadSignature,
    SaveUnknownFormat,
    StoppedGeneration,
};
Q_DECLARE_METATYPE(FailingOperation)

namespace {

const QByteArray signedData
    = QByteArray("POST\n/api/v2/Points\n{\"title\":\"Киоск\"}") + QByteArray("\0\xff", 2);
const QByteArray passPhrase("correct horse");
const QString passArgument = QStringLiteral("pass:correct horse");

// Runs the openssl command line tool; its standard output, or nothing when it failed.
QByteArray openssl(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << "openssl" << arguments << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

int fileMode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

int defaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~int(mask);
}

QByteArray modulusOf(const QString &path, const QStringList &readOptions)
{
    return openssl(QStringList { "rsa", "-in", path, "-noout", "-modulus" } + readOptions);
}

} // namespace

class TestRsaKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void generate_data();
    void generate();
    void encodingMatchesOpenssl_data();
    void encodingMatchesOpenssl();
    void blobsReadBackByOpenssl_data();
    void blobsReadBackByOpenssl();

    void sign_data();
    void sign();
    void verify_data();
    void verify();

    void load_data();
    void load();
    void publicOnlyKeyKeepsPrivateHalfClosed_data();
    void publicOnlyKeyKeepsPrivateHalfClosed();
    void encryptedPemNeverAsksForPassPhrase_data();
    void encryptedPemNeverAsksForPassPhrase();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();

    void saveToMissingFolderFails_data();
    void saveToMissingFolderFails();
    void failedSaveKeepsExistingFile_data();
    void failedSaveKeepsExistingFile();
    void saveWithoutRoomKeepsExistingFile_data();
    void saveWithoutRoomKeepsExistingFile();
    void savedFileModes_data();
    void savedFileModes();
    void unicodePathsRoundTrip_data();
    void unicodePathsRoundTrip();

    void emptyKeyFailsQuietly_data();
    void emptyKeyFailsQuietly();
    void operationsLeaveNoOpensslErrors_data();
    void operationsLeaveNoOpensslErrors();
    void generationOnWorkerThreadWhileKeysAreUsed();
    void stoppedGenerationYieldsNoKey_data();
    void stoppedGenerationYieldsNoKey();
    void stopFromAnotherThreadEndsAGenerationUnderWay();

private:
    const RsaKey *key(int bits) const { return m_keys.at(bits).get(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString privatePem(int bits) const { return path(QStringLiteral("%1.private.pem").arg(bits)); }
    QString publicBlob() const { return path(QStringLiteral("1024.public.blob")); }
    QString otherPrivatePem() const { return path(QStringLiteral("other.private.pem")); }

    QTemporaryDir m_dir;
    // Generated once for the whole run: 4096-bit generation takes a while.
    std::map<int, std::unique_ptr<RsaKey>> m_keys;
    std::unique_ptr<RsaKey> m_otherKey;
};

void TestRsaKey::initTestCase()
{
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty());
    QVERIFY(m_dir.isValid());
    m_keys[1024].reset(RsaKey::generate(RsaKey::Bits1024));
    m_keys[4096].reset(RsaKey::generate(RsaKey::Bits4096));
    m_otherKey.reset(RsaKey::generate(RsaKey::Bits1024));
    for (const auto &entry : m_keys) {
        QVERIFY(entry.second);
        QVERIFY(entry.second->savePrivateKey(RsaKey::Pem, privatePem(entry.first)));
    }
    QVERIFY(m_otherKey && m_otherKey->savePrivateKey(RsaKey::Pem, otherPrivatePem()));
    QVERIFY(key(1024)->savePublicKey(RsaKey::Blob, publicBlob()));
}

void TestRsaKey::generate_data()
{
    QTest::addColumn<RsaKey::Size>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<RsaKey::Size>("reportedSize");

    QTest::newRow("Bits1024") << RsaKey::Bits1024 << 1024 << RsaKey::Bits1024;
    QTest::newRow("Bits4096") << RsaKey::Bits4096 << 4096 << RsaKey::Bits4096;
    QTest::newRow("DefaultBits") << RsaKey::DefaultBits << 2048 << RsaKey::DefaultBits;
    QTest::newRow("unnamed 0") << RsaKey::Size(0) << 2048 << RsaKey::DefaultBits;
}

void TestRsaKey::generate()
{
    QFETCH(RsaKey::Size, size);
    QFETCH(int, bits);
    QFETCH(RsaKey::Size, reportedSize);

    // The 4096-bit key of the whole run stands for its own generation: making one is slow.
    std::unique_ptr<RsaKey> generated;
    const RsaKey *checked = size == RsaKey::Bits4096 ? key(4096) : nullptr;
    if (!checked) {
        generated.reset(RsaKey::generate(size));
        checked = generated.get();
    }
    QVERIFY(checked && !checked->isEmpty());
    QCOMPARE(checked->size(), reportedSize);

    const QString file = path(QStringLiteral("generated.private.pem"));
    QVERIFY(checked->savePrivateKey(RsaKey::Pem, file));
    const QByteArray text = openssl({ "rsa", "-in", file, "-check", "-noout", "-text" });
    QVERIFY2(text.startsWith(QStringLiteral("Private-Key: (%1 bit").arg(bits).toLatin1()), text);
    QVERIFY(text.contains("publicExponent: 65537 (0x10001)"));
    QVERIFY(text.contains("RSA key ok"));
}

void TestRsaKey::encodingMatchesOpenssl_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QStringList>("conversion");
    QTest::addColumn<int>("length");

    // openssl converts the private half saved in the other format, so that each of our
    // readers and writers is checked against its independent counterpart.
    const QStringList toBlob { "rsa", "-outform", "MSBLOB" };
    const QStringList toPem { "rsa", "-inform", "MSBLOB" };
    for (int bits : { 1024, 4096 }) {
        const QByteArray name = QByteArray::number(bits);
        QTest::newRow(name + " private BLOB")
            << bits << RsaKey::Blob << false << toBlob << (bits == 1024 ? 596 : 2324);
        QTest::newRow(name + " public BLOB")
            << bits << RsaKey::Blob << true << toBlob + QStringList { "-pubout" }
            << (bits == 1024 ? 148 : 532);
        QTest::newRow(name + " private PEM")
            << bits << RsaKey::Pem << false << toPem + QStringList { "-traditional" } << -1;
        QTest::newRow(name + " public PEM")
            << bits << RsaKey::Pem << true << toPem + QStringList { "-RSAPublicKey_out" } << -1;
    }
}

void TestRsaKey::encodingMatchesOpenssl()
{
    QFETCH(int, bits);
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);
    QFETCH(QStringList, conversion);
    QFETCH(int, length);

    const RsaKey::Format otherFormat = format == RsaKey::Blob ? RsaKey::Pem : RsaKey::Blob;
    const QString source = path(QStringLiteral("source"));
    QVERIFY(key(bits)->savePrivateKey(otherFormat, source));
    const QByteArray expected = openssl(conversion + QStringList { "-in", source });
    QVERIFY(!expected.isEmpty());

    const QString target = path(QStringLiteral("target"));
    QVERIFY(key(bits)->saveKey(format, target, isPublic));
    QCOMPARE(fileContent(target), expected);
    const RsaKey *saved = key(bits);
    QCOMPARE(isPublic ? saved->publicKeyData(format) : saved->privateKeyData(format), expected);
    if (length > 0)
        QCOMPARE(expected.size(), length);
}

void TestRsaKey::blobsReadBackByOpenssl_data()
{
    QTest::addColumn<int>("bits");

    QTest::newRow("1024") << 1024;
    QTest::newRow("4096") << 4096;
}

void TestRsaKey::blobsReadBackByOpenssl()
{
    QFETCH(int, bits);

    const QString privateBlob = path(QStringLiteral("checked.private.blob"));
    const QString publicBlob = path(QStringLiteral("checked.public.blob"));
    QVERIFY(key(bits)->savePrivateKey(RsaKey::Blob, privateBlob));
    QVERIFY(key(bits)->savePublicKey(RsaKey::Blob, publicBlob));

    const QByteArray check
        = openssl({ "rsa", "-inform", "MSBLOB", "-in", privateBlob, "-check", "-noout" });
    QVERIFY2(check.contains("RSA key ok"), check);
    const QByteArray modulus = modulusOf(privatePem(bits), {});
    QVERIFY(modulus.startsWith("Modulus="));
    QCOMPARE(modulusOf(publicBlob, { "-pubin", "-inform", "MSBLOB" }), modulus);
}

void TestRsaKey::sign_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<RsaKey::Hash>("hash");
    QTest::addColumn<QString>("digest");

    QTest::newRow("1024 Md5") << 1024 << RsaKey::Md5 << "-md5";
    QTest::newRow("1024 Sha256") << 1024 << RsaKey::Sha256 << "-sha256";
    QTest::newRow("1024 Sha512") << 1024 << RsaKey::Sha512 << "-sha512";
    QTest::newRow("1024 hash 7 is SHA-512") << 1024 << RsaKey::Hash(7) << "-sha512";
    QTest::newRow("4096 Md5") << 4096 << RsaKey::Md5 << "-md5";
    QTest::newRow("4096 Sha512") << 4096 << RsaKey::Sha512 << "-sha512";
}

void TestRsaKey::sign()
{
    QFETCH(int, bits);
    QFETCH(RsaKey::Hash, hash);
    QFETCH(QString, digest);

    const QByteArray expected = openssl({ "dgst", digest, "-sign", privatePem(bits) }, signedData);
    QCOMPARE(expected.size(), bits / 8);

    const QByteArray signature = key(bits)->sign(signedData, hash);
    QCOMPARE(signature, expected);
    QCOMPARE(key(bits)->signWithSwap(signedData, hash), reversed(expected));
    QVERIFY(key(bits)->verify(signedData, signature, hash));
}

void TestRsaKey::verify_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<RsaKey::Hash>("hash");
    QTest::addColumn<bool>("publicOnlyVerifier");
    QTest::addColumn<bool>("valid");

    const QByteArray md5 = openssl({ "dgst", "-md5", "-sign", privatePem(1024) }, signedData);
    const QByteArray sha512 = openssl({ "dgst", "-sha512", "-sign", privatePem(1024) }, signedData);
    const QByteArray otherKeys
        = openssl({ "dgst", "-md5", "-sign", otherPrivatePem() }, signedData);

    QTest::newRow("openssl MD5 signature") << signedData << md5 << RsaKey::Md5 << false << true;
    QTest::newRow("openssl SHA-512 signature")
        << signedData << sha512 << RsaKey::Sha512 << false << true;
    QTest::newRow("checked by a public-only key")
        << signedData << sha512 << RsaKey::Sha512 << true << true;
    QTest::newRow("altered data") << signedData + '.' << md5 << RsaKey::Md5 << false << false;
    QTest::newRow("reversed signature")
        << signedData << reversed(md5) << RsaKey::Md5 << false << false;
    QTest::newRow("another key's signature")
        << signedData << otherKeys << RsaKey::Md5 << false << false;
    QTest::newRow("another digest") << signedData << md5 << RsaKey::Sha256 << false << false;
    QTest::newRow("truncated signature")
        << signedData << md5.left(127) << RsaKey::Md5 << false << false;
    QTest::newRow("empty signature") << signedData << QByteArray() << RsaKey::Md5 << true << false;
}

void TestRsaKey::verify()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(RsaKey::Hash, hash);
    QFETCH(bool, publicOnlyVerifier);
    QFETCH(bool, valid);

    const std::unique_ptr<RsaKey> publicKey(RsaKey::load(publicBlob()));
    QVERIFY(publicKey);
    const RsaKey *verifier = publicOnlyVerifier ? publicKey.get() : key(1024);
    QCOMPARE(verifier->verify(data, signature, hash), valid);
}

void TestRsaKey::load_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Loaded>("loaded");

    const QString pem = privatePem(1024);
    const QByteArray privatePemData = key(1024)->privateKeyData(RsaKey::Pem);
    const QByteArray privateBlobData = key(1024)->privateKeyData(RsaKey::Blob);
    const QByteArray publicBlobData = key(1024)->publicKeyData(RsaKey::Blob);
    const QByteArray ecKey
        = openssl({ "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256" });

    QTest::newRow("PKCS#1 private PEM") << "key.private.pem" << privatePemData << Loaded::KeyPair;
    QTest::newRow("PKCS#8 private PEM")
        << "key.pem" << openssl({ "pkey", "-in", pem }) << Loaded::KeyPair;
    QTest::newRow("private BLOB") << "key.private" << privateBlobData << Loaded::KeyPair;
    QTest::newRow("SPKI public PEM")
        << "key.public.pem" << openssl({ "pkey", "-in", pem, "-pubout" }) << Loaded::PublicOnly;
    QTest::newRow("PKCS#1 public PEM")
        << "key.public.pem" << key(1024)->publicKeyData(RsaKey::Pem) << Loaded::PublicOnly;
    QTest::newRow("public BLOB") << "key.public" << publicBlobData << Loaded::PublicOnly;
    QTest::newRow("upper-case PEM suffix reads as BLOB")
        << "key.private.PEM" << privatePemData << Loaded::Nothing;
    QTest::newRow("BLOB named .pem") << "key.pem" << privateBlobData << Loaded::Nothing;
    QTest::newRow("missing file") << "missing.pem" << QByteArray() << Loaded::Nothing;
    QTest::newRow("empty file") << "empty.pem" << QByteArray("") << Loaded::Nothing;
    QTest::newRow("truncated private BLOB")
        << "key.private" << privateBlobData.left(300) << Loaded::Nothing;
    QTest::newRow("truncated public BLOB")
        << "key.public" << publicBlobData.left(100) << Loaded::Nothing;
    QTest::newRow("key after a megabyte of padding")
        << "key.pem" << QByteArray(2 * 1024 * 1024, '\n') + privatePemData << Loaded::Nothing;
    QTest::newRow("EC private PEM") << "ec.pem" << ecKey << Loaded::Nothing;
    QTest::newRow("EC public PEM")
        << "ec.public.pem" << openssl({ "pkey", "-pubout" }, ecKey) << Loaded::Nothing;
    QTest::newRow("Ed25519 private PEM")
        << "ed.pem" << openssl({ "genpkey", "-algorithm", "ED25519" }) << Loaded::Nothing;
}

void TestRsaKey::load()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(Loaded, loaded);

    const QTemporaryDir dir;
    const QString file = dir.filePath(fileName);
    if (!content.isNull())
        QVERIFY(writeFile(file, content));

    const std::unique_ptr<RsaKey> read(RsaKey::load(file));
    QCOMPARE(bool(read), loaded != Loaded::Nothing);
    if (!read)
        return;
    QVERIFY(!read->isEmpty());
    QCOMPARE(read->size(), RsaKey::Bits1024);
    QCOMPARE(read->publicKeyData(RsaKey::Blob), key(1024)->publicKeyData(RsaKey::Blob));
    const QByteArray expectedSignature
        = loaded == Loaded::KeyPair ? key(1024)->sign(signedData, RsaKey::Md5) : QByteArray();
    QCOMPARE(read->sign(signedData, RsaKey::Md5), expectedSignature);
}

void TestRsaKey::publicOnlyKeyKeepsPrivateHalfClosed_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("public BLOB") << "key.public" << key(1024)->publicKeyData(RsaKey::Blob);
    QTest::newRow("PKCS#1 public PEM") << "key.pem" << key(1024)->publicKeyData(RsaKey::Pem);
    QTest::newRow("SPKI public PEM")
        << "key.pem" << openssl({ "pkey", "-in", privatePem(1024), "-pubout" });
}

void TestRsaKey::publicOnlyKeyKeepsPrivateHalfClosed()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    const QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(fileName), content));
    const std::unique_ptr<RsaKey> publicKey(RsaKey::load(dir.filePath(fileName)));
    QVERIFY(publicKey);

    QVERIFY(publicKey->sign(signedData, RsaKey::Sha512).isEmpty());
    QVERIFY(publicKey->signWithSwap(signedData, RsaKey::Md5).isEmpty());
    QVERIFY(publicKey->privateKeyData(RsaKey::Blob).isEmpty());
    QVERIFY(publicKey->privateKeyData(RsaKey::Pem).isEmpty());
    const QString privateFile = dir.filePath(QStringLiteral("private.pem"));
    QVERIFY(!publicKey->savePrivateKey(RsaKey::Pem, privateFile));
    QVERIFY(!publicKey->saveKey(RsaKey::Blob, privateFile, false));
    QVERIFY(!QFile::exists(privateFile));

    const QString publicFile = dir.filePath(QStringLiteral("copy.public.pem"));
    QVERIFY(publicKey->savePublicKey(RsaKey::Pem, publicFile));
    QCOMPARE(fileContent(publicFile), key(1024)->publicKeyData(RsaKey::Pem));
    QVERIFY(publicKey->verify(signedData, key(1024)->sign(signedData, RsaKey::Md5), RsaKey::Md5));
}

void TestRsaKey::encryptedPemNeverAsksForPassPhrase_data()
{
    QTest::addColumn<QByteArray>("content");

    const QString passOut = passArgument;
    const QString pem = privatePem(1024);
    QTest::newRow("encrypted PKCS#8")
        << openssl({ "pkey", "-in", pem, "-aes-256-cbc", "-passout", passOut });
    QTest::newRow("encrypted PKCS#1")
        << openssl({ "rsa", "-in", pem, "-traditional", "-aes-256-cbc", "-passout", passOut });
}

void TestRsaKey::encryptedPemNeverAsksForPassPhrase()
{
    QFETCH(QByteArray, content);

    const QString file = path(QStringLiteral("encrypted.private.pem"));
    QVERIFY(writeFile(file, content));
    QVERIFY(
        !openssl({ "rsa", "-in", file, "-passin", passArgument, "-noout", "-modulus" }).isEmpty());

    // The probe has no terminal, so a pass phrase prompt would read the right pass phrase from
    // standard input and load the key.
    QProcess probe;
    probe.start(QStringLiteral(KEYSMITH_LOADPROBE), { file });
    probe.write(passPhrase + '\n');
    probe.closeWriteChannel();
    QVERIFY2(probe.waitForFinished(30000), "the probe hangs: it waits for a pass phrase");
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput(), QByteArray("none"));
}

void TestRsaKey::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("found");

    QTest::newRow("FIFO") << "fifo" << QByteArray("none");
    QTest::newRow("link to a FIFO") << "link to fifo" << QByteArray("none");
    QTest::newRow("folder") << "folder" << QByteArray("none");
    QTest::newRow("terminal device") << "/dev/tty" << QByteArray("none");
    QTest::newRow("endless device") << "/dev/zero" << QByteArray("none");
    QTest::newRow("link to a key file") << "link to key" << QByteArray("private");
}

// A FIFO would block the reader until some writer comes, for ever if none does: the key is
// loaded in a child process, so that a reader that waits shows as a failure, not as a hang.
void TestRsaKey::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);

    const QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.private.key"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString file = dir.filePath(QStringLiteral("special.private.pem"));
    if (kind == QLatin1String("fifo"))
        file = fifo;
    else if (kind == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, file));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (kind == QLatin1String("link to key"))
        QVERIFY(QFile::link(privatePem(1024), file));
    else
        file = kind;

    QProcess probe;
    probe.start(QStringLiteral(KEYSMITH_LOADPROBE), { file });
    QVERIFY2(probe.waitForFinished(30000), "the probe hangs: it waits on a special file");
    QCOMPARE(probe.exitCode(), 0);
    QTEST(probe.readAllStandardOutput(), "found");
}

void TestRsaKey::saveToMissingFolderFails_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");

    QTest::newRow("private BLOB") << RsaKey::Blob << false;
    QTest::newRow("public PEM") << RsaKey::Pem << true;
}

void TestRsaKey::saveToMissingFolderFails()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);

    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("missing"));
    QVERIFY(!key(1024)->saveKey(format, folder + QStringLiteral("/key"), isPublic));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestRsaKey::failedSaveKeepsExistingFile_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<bool>("publicOnlyKey");

    QTest::newRow("unknown format, public half") << RsaKey::Format(2) << true << false;
    QTest::newRow("unknown format, private half") << RsaKey::Format(2) << false << false;
    QTest::newRow("private half of a public-only key") << RsaKey::Blob << false << true;
}

void TestRsaKey::failedSaveKeepsExistingFile()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);
    QFETCH(bool, publicOnlyKey);

    const std::unique_ptr<RsaKey> publicKey(RsaKey::load(publicBlob()));
    const RsaKey *saved = publicOnlyKey ? publicKey.get() : key(1024);
    QVERIFY(saved);

    const QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.private.pem"));
    const QByteArray previous = key(1024)->privateKeyData(RsaKey::Pem);
    QVERIFY(writeFile(existing, previous));
    const QString fresh = dir.filePath(QStringLiteral("fresh.private.pem"));

    QVERIFY(!saved->saveKey(format, existing, isPublic));
    QVERIFY(!saved->saveKey(format, fresh, isPublic));
    QCOMPARE(fileContent(existing), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "existing.private.pem" });
}

void TestRsaKey::saveWithoutRoomKeepsExistingFile_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("room");
    QTest::addColumn<QStringList>("readOptions");

    const QStringList blob { "-inform", "MSBLOB" };
    const QStringList publicBlob { "-pubin", "-inform", "MSBLOB" };
    QTest::newRow("private BLOB, no room") << RsaKey::Blob << false << 1024 << 0 << blob;
    QTest::newRow("private BLOB, room for part") << RsaKey::Blob << false << 1024 << 500 << blob;
    QTest::newRow("public BLOB, room for part") << RsaKey::Blob << true << 1024 << 100 << publicBlob;
    QTest::newRow("private PEM, 4096 bits, room for part")
        << RsaKey::Pem << false << 4096 << 3000 << QStringList();
}

// A key that does not fit on the disk is not reported saved, and the key file that was there is
// still the earlier key, byte for byte.
void TestRsaKey::saveWithoutRoomKeepsExistingFile()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);
    QFETCH(int, bits);
    QFETCH(int, room);
    QFETCH(QStringList, readOptions);

    const QTemporaryDir dir;
    const QString file = dir.filePath(format == RsaKey::Pem ? QStringLiteral("key.pem")
                                                            : QStringLiteral("key.blob"));
    QVERIFY(m_otherKey->saveKey(format, file, isPublic));
    const QByteArray earlier = fileContent(file);
    bool saved = true;
    {
        const FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.isActive());
        saved = key(bits)->saveKey(format, file, isPublic);
    }
    QVERIFY(!saved);
    QCOMPARE(fileContent(file), earlier);
    QCOMPARE(modulusOf(file, readOptions), modulusOf(otherPrivatePem(), {}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QFileInfo(file).fileName() });
}

void TestRsaKey::savedFileModes_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");

    const int noFile = -1;
    QTest::newRow("private BLOB, new file") << RsaKey::Blob << false << noFile << 0600;
    QTest::newRow("private PEM, new file") << RsaKey::Pem << false << noFile << 0600;
    QTest::newRow("private PEM over a world-readable file") << RsaKey::Pem << false << 0644 << 0600;
    QTest::newRow("public PEM, new file") << RsaKey::Pem << true << noFile << defaultFileMode();
}

void TestRsaKey::savedFileModes()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);
    QFETCH(int, previousMode);
    QFETCH(int, mode);

    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("key"));
    if (previousMode >= 0) {
        QVERIFY(writeFile(file, "previous key"));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(previousMode)) == 0);
    }
    QVERIFY(key(1024)->saveKey(format, file, isPublic));
    QCOMPARE(fileMode(file), mode);
}

void TestRsaKey::unicodePathsRoundTrip_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QStringList>("readOptions");

    QTest::newRow("private PEM") << RsaKey::Pem << false << QStringList();
    QTest::newRow("private BLOB") << RsaKey::Blob << false << QStringList { "-inform", "MSBLOB" };
    QTest::newRow("public BLOB") << RsaKey::Blob << true
                                 << QStringList { "-pubin", "-inform", "MSBLOB" };
}

void TestRsaKey::unicodePathsRoundTrip()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(bool, isPublic);
    QFETCH(QStringList, readOptions);

    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Ключи оператора"));
    QVERIFY(QDir().mkpath(folder));
    const QString suffix = format == RsaKey::Pem ? QStringLiteral(".pem") : QString();
    const QString fileName = QStringLiteral("Иванов Пётр") + suffix;
    const QString file = folder + QLatin1Char('/') + fileName;

    QVERIFY(key(1024)->saveKey(format, file, isPublic));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { fileName });
    QCOMPARE(modulusOf(file, readOptions), modulusOf(privatePem(1024), {}));
    const std::unique_ptr<RsaKey> read(RsaKey::load(file));
    QVERIFY(read);
    QCOMPARE(read->publicKeyData(RsaKey::Blob), key(1024)->publicKeyData(RsaKey::Blob));
}

void TestRsaKey::emptyKeyFailsQuietly_data()
{
    QTest::addColumn<bool>("fromEcKey");

    QTest::newRow("default constructed") << false;
    QTest::newRow("constructed from an EC key") << true;
}

void TestRsaKey::emptyKeyFailsQuietly()
{
    QFETCH(bool, fromEcKey);

    const std::unique_ptr<RsaKey> empty(fromEcKey
            ? new RsaKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), false)
            : new RsaKey);
    QVERIFY(empty->isEmpty());
    QCOMPARE(empty->size(), RsaKey::DefaultBits);
    QVERIFY(empty->sign(signedData, RsaKey::Md5).isEmpty());
    QVERIFY(!empty->verify(signedData, key(1024)->sign(signedData, RsaKey::Md5), RsaKey::Md5));
    QVERIFY(empty->publicKeyData(RsaKey::Pem).isEmpty());
    QVERIFY(empty->privateKeyData(RsaKey::Blob).isEmpty());

    const QTemporaryDir dir;
    QVERIFY(!empty->savePublicKey(RsaKey::Blob, dir.filePath(QStringLiteral("key"))));
    QVERIFY(!empty->savePrivateKey(RsaKey::Pem, dir.filePath(QStringLiteral("key"))));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestRsaKey::operationsLeaveNoOpensslErrors_data()
{
    QTest::addColumn<FailingOperation>("operation");

    QTest::newRow("load of garbage") << FailingOperation::LoadGarbage;
    QTest::newRow("load of an EC key") << FailingOperation::LoadEcKey;
    QTest::newRow("sign with a public-only key") << FailingOperation::SignWithPublicOnlyKey;
    QTest::newRow("verify of a bad signature") << FailingOperation::VerifyBadSignature;
    QTest::newRow("save in an unknown format") << FailingOperation::SaveUnknownFormat;
    QTest::newRow("stopped generation") << FailingOperation::StoppedGeneration;
}

void TestRsaKey::operationsLeaveNoOpensslErrors()
{
    QFETCH(FailingOperation, operation);

    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("key.pem"));
    const std::unique_ptr<RsaKey> publicKey(RsaKey::load(publicBlob()));
    QVERIFY(publicKey);
    ERR_clear_error();

    switch (operation) {
    case FailingOperation::LoadGarbage:
        QVERIFY(writeFile(file, "-----BEGIN RSA PRIVATE KEY-----\nAAAA\n"));
        QVERIFY(!std::unique_ptr<RsaKey>(RsaKey::load(file)));
        break;
    case FailingOperation::LoadEcKey:
        QVERIFY(writeFile(file,
            openssl({ "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256" })));
        ERR_clear_error();
        QVERIFY(!std::unique_ptr<RsaKey>(RsaKey::load(file)));
        break;
    case FailingOperation::SignWithPublicOnlyKey:
        QVERIFY(publicKey->sign(signedData, RsaKey::Sha256).isEmpty());
        break;
    case FailingOperation::VerifyBadSignature:
        QVERIFY(!publicKey->verify(signedData, QByteArray(128, '\x01'), RsaKey::Md5));
        break;
    case FailingOperation::SaveUnknownFormat:
        QVERIFY(!key(1024)->savePrivateKey(RsaKey::Format(5), file));
        break;
    case FailingOperation::StoppedGeneration: {
        GenerationStop stop;
        stop.stop();
        QVERIFY(!std::unique_ptr<RsaKey>(RsaKey::generate(RsaKey::Bits1024, stop)));
        break;
    }
    }
    QCOMPARE(ERR_peek_error(), 0ul);
}

void TestRsaKey::generationOnWorkerThreadWhileKeysAreUsed()
{
    std::vector<std::unique_ptr<RsaKey>> generated;
    const std::unique_ptr<QThread> worker(QThread::create([&generated] {
        for (int i = 0; i < 4; ++i)
            generated.emplace_back(RsaKey::generate(RsaKey::Bits1024));
    }));
    worker->start();

    // Load, sign and delete keys here while the worker generates; every round must succeed.
    int rounds = 0;
    int goodRounds = 0;
    do {
        const std::unique_ptr<RsaKey> loaded(RsaKey::load(privatePem(1024)));
        const QByteArray signature
            = loaded ? loaded->sign(signedData, RsaKey::Sha256) : QByteArray();
        if (key(1024)->verify(signedData, signature, RsaKey::Sha256))
            ++goodRounds;
        ++rounds;
    } while (!worker->isFinished());
    QVERIFY(worker->wait());
    QCOMPARE(goodRounds, rounds);

    QCOMPARE(generated.size(), size_t(4));
    for (const auto &made : generated) {
        QVERIFY(made);
        QCOMPARE(made->size(), RsaKey::Bits1024);
        QVERIFY(made->verify(signedData, made->sign(signedData, RsaKey::Md5), RsaKey::Md5));
    }
}

void TestRsaKey::stoppedGenerationYieldsNoKey_data()
{
    QTest::addColumn<RsaKey::Size>("size");
    QTest::addColumn<bool>("stopped");

    QTest::newRow("Bits1024 stopped") << RsaKey::Bits1024 << true;
    QTest::newRow("Bits4096 stopped") << RsaKey::Bits4096 << true;
    QTest::newRow("DefaultBits stopped") << RsaKey::DefaultBits << true;
    QTest::newRow("Bits1024 not stopped") << RsaKey::Bits1024 << false;
}

// The stop is asked for during the generation only: one set before it starts ends it at the
// first step.
void TestRsaKey::stoppedGenerationYieldsNoKey()
{
    QFETCH(RsaKey::Size, size);
    QFETCH(bool, stopped);

    GenerationStop stop;
    QVERIFY(!stop.isStopped());
    if (stopped)
        stop.stop();
    const std::unique_ptr<RsaKey> generated(RsaKey::generate(size, stop));
    QCOMPARE(!generated, stopped);
    QCOMPARE(stop.isStopped(), stopped);
    if (!stopped) {
        QCOMPARE(generated->size(), size);
        QVERIFY(
            generated->verify(signedData, generated->sign(signedData, RsaKey::Md5), RsaKey::Md5));
    }
}

// A worker makes a 4096-bit key (seconds of work); this thread stops it as soon as the worker is
// under way. The worker gives up without a key, frees its thread state of the library and ends;
// a second generation with the same stop gives up at once.
void TestRsaKey::stopFromAnotherThreadEndsAGenerationUnderWay()
{
    GenerationStop stop;
    QMutex mutex;
    QWaitCondition startedCondition;
    bool started = false;
    std::unique_ptr<RsaKey> generated(new RsaKey);
    std::unique_ptr<RsaKey> again(new RsaKey);
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        {
            QMutexLocker locker(&mutex);
            started = true;
            startedCondition.wakeAll();
        }
        generated.reset(RsaKey::generate(RsaKey::Bits4096, stop));
        again.reset(RsaKey::generate(RsaKey::Bits1024, stop));
        RsaKey::releaseThreadState();
    }));
    worker->start();
    {
        QMutexLocker locker(&mutex);
        while (!started)
            startedCondition.wait(&mutex);
    }
    stop.stop();
    QVERIFY(worker->wait(120000));
    QVERIFY(!generated);
    QVERIFY(!again);
    QVERIFY(stop.isStopped());
}

QTEST_GUILESS_MAIN(TestRsaKey)

#include "testrsakey.moc"
