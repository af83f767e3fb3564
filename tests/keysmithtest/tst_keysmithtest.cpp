#include "filesizelimit.h"
#include "inspectordriver.h"
#include "keysmithtest/keysmithtest.h"
#include "testhome.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace InspectorDriver;

namespace {

const QString cyrillicMessage = QString::fromUtf8("Подпись проверена: ёж");

QString opensslOutput(const QStringList &arguments)
{
    const PeerResult result = runPeer(QStringLiteral("openssl"), arguments);
    return result.exitCode == 0 ? QString::fromUtf8(result.output) : QStringLiteral("(failed)");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestKeysmithTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void idsCountUpAndAreNeverReused();
    void unknownIdIsReportedBySlot_data();
    void unknownIdIsReportedBySlot();
    void saveFormats_data();
    void saveFormats();
    void savedFilesAreOneKeyOpensslAccepts();
    void printedKeysAreThePemFiles();
    void signatureAgreesWithOpenssl();
    void signatureThatCannotBeSaved_data();
    void signatureThatCannotBeSaved();
    void publicBlobKey();

private:
    QWidget *keysmithPage() const { return page(QStringLiteral("Keysmith")); }
    QString lastEntry() const
    {
        const QStringList entries = logEntries(keysmithPage());
        return entries.isEmpty() ? QStringLiteral("(no entry)") : entries.last();
    }
    QStringList newEntries(int before) const
    {
        return QStringList(logEntries(keysmithPage()).mid(before));
    }
    bool run(const QString &slot, const QStringList &arguments = {})
    {
        return invoke(keysmithPage(), slot, arguments);
    }
    QString generateAndSave(const QString &prefix);

    QPointer<KeysmithTest> test;
    QTemporaryDir folder;
};

void TestKeysmithTest::init()
{
    QVERIFY(folder.isValid());
    test = new KeysmithTest;
    Testers::instance()->addTester(test, "Keysmith", test->metaObject(), false, true, true);
    QVERIFY(keysmithPage());
}

void TestKeysmithTest::cleanup()
{
    delete test.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(tabTexts().isEmpty());
}

// Generates key 1 and saves it in both forms under the prefix; the prefix.
QString TestKeysmithTest::generateAndSave(const QString &prefix)
{
    const QString path = folder.path() + QLatin1Char('/') + prefix;
    run("generate");
    run("save", { path, "1", "0" });
    return path;
}

void TestKeysmithTest::idsCountUpAndAreNeverReused()
{
    QVERIFY(run("generate"));
    QCOMPARE(lastEntry(), QStringLiteral("Generated key id: 1"));
    QVERIFY(run("unload", { "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("Unloaded key id: 1"));
    QVERIFY(run("generate"));
    QCOMPARE(lastEntry(), QStringLiteral("Generated key id: 2"));

    QVERIFY(run("load", { folder.path() + "/missing.key" }));
    QCOMPARE(lastEntry(), QStringLiteral("Error load key"));
    QVERIFY(run("save", { folder.path() + "/k", "2", "1" }));
    QVERIFY(run("load", { folder.path() + "/kprivate.key" }));
    QCOMPARE(lastEntry(), QStringLiteral("Loaded key id: 3"));
    QVERIFY(run("unload", { "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("Key with id 1 not found"));
}

void TestKeysmithTest::unknownIdIsReportedBySlot_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unload") << "unload" << QStringList { "7" };
    QTest::newRow("save with format") << "save" << QStringList { "/tmp/none", "7", "0" };
    QTest::newRow("save") << "save" << QStringList { "/tmp/none", "7" };
    QTest::newRow("sign") << "sign" << QStringList { "abc", "/tmp/none.sig", "7" };
    QTest::newRow("verify") << "verify" << QStringList { "abc", "/tmp/none.sig", "7" };
    QTest::newRow("printPublicKey") << "printPublicKey" << QStringList { "7" };
    QTest::newRow("printPrivateKey") << "printPrivateKey" << QStringList { "7" };
}

void TestKeysmithTest::unknownIdIsReportedBySlot()
{
    QFETCH(QString, slot);
    QFETCH(QStringList, arguments);

    QVERIFY(run(slot, arguments));
    QCOMPARE(logEntries(keysmithPage()), QStringList { "Key with id 7 not found" });
}

void TestKeysmithTest::saveFormats_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("messages");

    const QString prefix = QString::fromUtf8("ключ_");
    const QStringList all = { "private.key", "public.key", "private.pem", "public.pem" };
    const QStringList saved = { "BLOB private key save to %1", "BLOB public key save to %1",
        "PEM private key save to %1", "PEM public key save to %1" };
    QTest::newRow("format 0") << QStringList { prefix, "1", "0" } << all << saved;
    QTest::newRow("default format") << QStringList { prefix, "1" } << all << saved;
    QTest::newRow("format 1") << QStringList { prefix, "1", "1" } << QStringList(all.mid(0, 2))
                              << QStringList(saved.mid(0, 2));
    QTest::newRow("format 2") << QStringList { prefix, "1", "2" } << QStringList(all.mid(2))
                              << QStringList(saved.mid(2));
    QTest::newRow("format 3") << QStringList { prefix, "1", "3" } << QStringList() << QStringList();
}

void TestKeysmithTest::saveFormats()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QStringList, messages);

    QTemporaryDir target;
    const QString prefix = target.path() + QLatin1Char('/') + arguments.at(0);
    arguments[0] = prefix;
    QVERIFY(run("generate"));
    const int before = logEntries(keysmithPage()).size();
    QVERIFY(run("save", arguments));

    QStringList expectedFiles;
    QStringList expectedMessages;
    for (int i = 0; i < files.size(); ++i) {
        expectedFiles << arguments.at(0).mid(target.path().size() + 1) + files.at(i);
        expectedMessages << messages.at(i).arg(prefix + files.at(i));
        if (files.at(i).startsWith("private"))
            QCOMPARE(modeOf(prefix + files.at(i)), ownerOnly());
    }
    QCOMPARE(newEntries(before), expectedMessages);
    expectedFiles.sort();
    QCOMPARE(QDir(target.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
}

void TestKeysmithTest::savedFilesAreOneKeyOpensslAccepts()
{
    const QString path = generateAndSave("a");
    QCOMPARE(opensslOutput(
                 { "rsa", "-inform", "MSBLOB", "-in", path + "private.key", "-check", "-noout" })
                 .trimmed(),
        QStringLiteral("RSA key ok"));
    const QString modulus
        = opensslOutput({ "rsa", "-in", path + "private.pem", "-noout", "-modulus" });
    QVERIFY(modulus.startsWith("Modulus="));
    QCOMPARE(opensslOutput(
                 { "rsa", "-inform", "MSBLOB", "-in", path + "private.key", "-noout", "-modulus" }),
        modulus);
    QCOMPARE(opensslOutput({ "rsa", "-pubin", "-inform", "MSBLOB", "-in", path + "public.key",
                 "-noout", "-modulus" }),
        modulus);
    QCOMPARE(opensslOutput(
                 { "rsa", "-RSAPublicKey_in", "-in", path + "public.pem", "-noout", "-modulus" }),
        modulus);
}

void TestKeysmithTest::printedKeysAreThePemFiles()
{
    const QString path = generateAndSave("p");
    QVERIFY(run("printPublicKey", { "1" }));
    QCOMPARE(
        lastEntry(), opensslOutput({ "rsa", "-in", path + "private.pem", "-RSAPublicKey_out" }));
    QVERIFY(run("printPrivateKey", { "1" }));
    QCOMPARE(lastEntry(), QString::fromUtf8(readFileBytes(path + "private.pem")));
    QVERIFY(lastEntry().startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
}

void TestKeysmithTest::signatureAgreesWithOpenssl()
{
    const QString path = generateAndSave("s");
    const QString publicPem = folder.path() + "/spki.pem";
    QVERIFY(!opensslOutput({ "rsa", "-in", path + "private.pem", "-pubout", "-out", publicPem })
                 .startsWith("(failed)"));
    const QString messageFile = folder.path() + "/message.txt";
    QVERIFY(writeBytes(messageFile, cyrillicMessage.toUtf8()));

    const QString signature = folder.path() + QString::fromUtf8("/подпись.sig");
    QVERIFY(run("sign", { cyrillicMessage, signature, "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("Sign save to file %1").arg(signature));
    QCOMPARE(readFileBytes(signature).size(), 128);
    QCOMPARE(opensslOutput(
                 { "dgst", "-sha512", "-verify", publicPem, "-signature", signature, messageFile })
                 .trimmed(),
        QStringLiteral("Verified OK"));

    const QString theirs = folder.path() + "/openssl.sig";
    QVERIFY(!opensslOutput(
        { "dgst", "-sha512", "-sign", path + "private.pem", "-out", theirs, messageFile })
                 .startsWith("(failed)"));
    QVERIFY(run("verify", { cyrillicMessage, theirs, "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("Success verify"));
    QVERIFY(run("verify", { cyrillicMessage + "!", theirs, "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("No verify"));
    QVERIFY(run("verify", { cyrillicMessage, folder.path() + "/none.sig", "1" }));
    QCOMPARE(lastEntry(), QStringLiteral("No verify"));
}

void TestKeysmithTest::signatureThatCannotBeSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<int>("room");

    QTest::newRow("missing folder") << "missing/folder.sig" << QByteArray() << 1024 * 1024;
    // A signature of a 1024-bit key has 128 bytes.
    QTest::newRow("room for part, over an earlier signature")
        << "kept.sig" << QByteArray("an earlier signature") << 64;
}

// Nothing is reported saved that is not whole, and an earlier file stays.
void TestKeysmithTest::signatureThatCannotBeSaved()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, earlier);
    QFETCH(int, room);

    run("generate");
    const QString signature = folder.path() + '/' + name;
    if (!earlier.isEmpty())
        QVERIFY(writeBytes(signature, earlier));
    {
        const FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.isActive());
        QVERIFY(run("sign", { "abc", signature, "1" }));
    }
    QCOMPARE(lastEntry(), QStringLiteral("Error save sign to file %1").arg(signature));
    QCOMPARE(QFile::exists(signature), !earlier.isEmpty());
    if (!earlier.isEmpty())
        QCOMPARE(readFileBytes(signature), earlier);
}

void TestKeysmithTest::publicBlobKey()
{
    const QString path = generateAndSave("b");
    QVERIFY(run("load", { path + "public.key" }));
    QCOMPARE(lastEntry(), QStringLiteral("Loaded key id: 2"));

    QTemporaryDir target;
    const QString prefix = target.path() + "/half";
    const int before = logEntries(keysmithPage()).size();
    QVERIFY(run("save", { prefix, "2", "0" }));
    QCOMPARE(newEntries(before),
        QStringList({ "Error save BLOB priavte key",
            QStringLiteral("BLOB public key save to %1public.key").arg(prefix),
            "Error save PEM private key",
            QStringLiteral("PEM public key save to %1public.pem").arg(prefix) }));
    QCOMPARE(readFileBytes(prefix + "public.key"), readFileBytes(path + "public.key"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "halfpublic.key", "halfpublic.pem" }));

    const QString signature = folder.path() + "/kept.sig";
    QVERIFY(writeBytes(signature, "an earlier signature"));
    QVERIFY(run("sign", { "abc", signature, "2" }));
    QCOMPARE(lastEntry(), QStringLiteral("Error sign"));
    QCOMPARE(readFileBytes(signature), QByteArray("an earlier signature"));

    QVERIFY(run("printPrivateKey", { "2" }));
    QCOMPARE(lastEntry(), QString());
}

QTEST_MAIN(TestKeysmithTest)
#include "tst_keysmithtest.moc"
