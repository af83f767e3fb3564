#include "stallwick/core/storage/keymanager.h"

#include "testhome.h"

#include <QTest>
#include <QThread>

#include <memory>

namespace {

struct KeyFiles
{
    QString privateKey;
    QString publicKey;
    QString privatePem;
    QString publicPem;
};

PeerResult opensslRsa(const QStringList &arguments, const QString &path)
{
    return runPeer("openssl", QStringList { "rsa" } + arguments + QStringList { "-in", path });
}

QByteArray modulus(const QStringList &arguments, const QString &path)
{
    const PeerResult result = opensslRsa(arguments + QStringList { "-noout", "-modulus" }, path);
    return result.exitCode == 0 ? result.output.trimmed() : QByteArray();
}

}

class TestKeyManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bothKindsFromOneKey_data();
    void bothKindsFromOneKey();
    void rollBackRestoresEarlierFiles_data();
    void rollBackRestoresEarlierFiles();
    void secondSaveOfAKindRefused();
    void saveWithoutKeyRefused();
    void unwritablePublicPathLeavesNoPrivateKey_data();
    void unwritablePublicPathLeavesNoPrivateKey();
    void stoppedGenerationHoldsNoKey_data();
    void stoppedGenerationHoldsNoKey();
    void keptFilesOutliveTheManager_data();
    void keptFilesOutliveTheManager();

private:
    KeyFiles filesIn(const QString &folder) const;

    TestHome home;
    QString folder;
};

void TestKeyManager::init()
{
    QVERIFY(home.isValid());
    folder = home.homePath() + "/keys";
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
}

KeyFiles TestKeyManager::filesIn(const QString &path) const
{
    return { path + "/u.private.key", path + "/u.public.key", path + "/u.private.pem",
        path + "/u.public.pem" };
}

void TestKeyManager::bothKindsFromOneKey_data()
{
    QTest::addColumn<int>("generatedKind");
    QTest::addColumn<int>("bits");

    QTest::newRow("kind 0: 1024 bits") << 0 << 1024;
    QTest::newRow("other kinds like 0") << 5 << 1024;
    QTest::newRow("kind 1: 4096 bits") << 1 << 4096;
}

void TestKeyManager::bothKindsFromOneKey()
{
    QFETCH(int, generatedKind);
    QFETCH(int, bits);

    const KeyFiles files = filesIn(folder);
    KeyManager manager;
    manager.generate(generatedKind);
    QVERIFY(manager.hasKey());
    QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
    QVERIFY(manager.saveKeys(files.privatePem, files.publicPem, 1));
    QVERIFY(manager.isSaved(0) && manager.isSaved(1) && !manager.isSaved(2));
    QCOMPARE(manager.privateKeyPath(0), files.privateKey);
    QCOMPARE(manager.publicKeyPath(1), files.publicPem);
    QCOMPARE(manager.privateKeyPath(2), QString());

    QCOMPARE(readFileBytes(files.privateKey), manager.privateKeyData(0));
    QCOMPARE(readFileBytes(files.publicPem), manager.publicKeyData(1));
    QVERIFY(manager.publicKeyData(1).startsWith("-----BEGIN RSA PUBLIC KEY-----"));

    const PeerResult blobCheck
        = opensslRsa({ "-inform", "MSBLOB", "-check", "-noout" }, files.privateKey);
    QVERIFY2(blobCheck.exitCode == 0, blobCheck.errors.constData());
    const PeerResult pemCheck = opensslRsa({ "-check", "-noout" }, files.privatePem);
    QVERIFY2(pemCheck.exitCode == 0, pemCheck.errors.constData());

    const QByteArray expected = modulus({ "-inform", "MSBLOB" }, files.privateKey);
    QCOMPARE(expected.size(), int(qstrlen("Modulus=")) + bits / 4);
    QCOMPARE(modulus({}, files.privatePem), expected);
    QCOMPARE(modulus({ "-pubin", "-inform", "MSBLOB" }, files.publicKey), expected);
    QCOMPARE(modulus({ "-RSAPublicKey_in" }, files.publicPem), expected);

    QCOMPARE(modeOf(files.privateKey), ownerOnly());
    QCOMPARE(modeOf(files.privatePem), ownerOnly());
}

void TestKeyManager::rollBackRestoresEarlierFiles_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("earlierFiles");

    QTest::newRow("new files, no commit") << false << false;
    QTest::newRow("new files, commit") << true << false;
    QTest::newRow("replaced files, no commit") << false << true;
    QTest::newRow("replaced files, commit") << true << true;
}

void TestKeyManager::rollBackRestoresEarlierFiles()
{
    QFETCH(bool, commit);
    QFETCH(bool, earlierFiles);

    const KeyFiles files = filesIn(folder);
    const QStringList paths { files.privateKey, files.publicKey, files.privatePem,
        files.publicPem };
    if (earlierFiles) {
        for (const QString &path : paths) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier " + path.toUtf8());
        }
    }
    QFile unrelated(folder + "/notes.txt");
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.write("kept");
    unrelated.close();

    QMap<QString, QByteArray> written;
    {
        KeyManager manager;
        manager.generate(0);
        QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
        QVERIFY(manager.saveKeys(files.privatePem, files.publicPem, 1));
        for (const QString &path : paths)
            written.insert(path, readFileBytes(path));
        if (commit) {
            manager.commit();
            QVERIFY(manager.isCommitted());
            QVERIFY(!manager.hasKey());
            QVERIFY(!manager.isSaved(0));
        }
    }

    for (const QString &path : paths) {
        if (commit)
            QCOMPARE(readFileBytes(path), written.value(path));
        else if (earlierFiles)
            QCOMPARE(readFileBytes(path), "earlier " + path.toUtf8());
        else
            QVERIFY(!QFile::exists(path));
    }
    const QStringList expectedEntries = commit || earlierFiles ? QStringList { "notes.txt",
        "u.private.key", "u.private.pem", "u.public.key", "u.public.pem" }
                                                               : QStringList { "notes.txt" };
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedEntries);
}

void TestKeyManager::secondSaveOfAKindRefused()
{
    const KeyFiles files = filesIn(folder);
    KeyManager manager;
    manager.generate(0);
    QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
    const QByteArray firstKey = readFileBytes(files.privateKey);

    manager.generate(0);
    QVERIFY(!manager.saveKeys(files.privateKey, files.publicKey, 0));
    QVERIFY(!manager.saveKeys(folder + "/v.private.key", folder + "/v.public.key", 0));
    QCOMPARE(readFileBytes(files.privateKey), firstKey);
    QCOMPARE(manager.privateKeyPath(0), files.privateKey);
    QVERIFY(!QFile::exists(folder + "/v.private.key"));
}

void TestKeyManager::saveWithoutKeyRefused()
{
    const KeyFiles files = filesIn(folder);
    KeyManager manager;
    QVERIFY(!manager.hasKey());
    QVERIFY(manager.privateKeyData(0).isEmpty());
    QVERIFY(manager.publicKeyData(1).isEmpty());
    QVERIFY(!manager.saveKeys(files.privateKey, files.publicKey, 0));
    QVERIFY(!manager.isSaved(0));
    QVERIFY(QDir(folder).isEmpty());
}

void TestKeyManager::unwritablePublicPathLeavesNoPrivateKey_data()
{
    QTest::addColumn<bool>("earlierPrivateKey");

    QTest::newRow("no earlier private key") << false;
    QTest::newRow("earlier private key restored") << true;
}

void TestKeyManager::unwritablePublicPathLeavesNoPrivateKey()
{
    QFETCH(bool, earlierPrivateKey);

    const KeyFiles files = filesIn(folder);
    if (earlierPrivateKey) {
        QFile file(files.privateKey);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    QFile blocker(folder + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    KeyManager manager;
    manager.generate(0);
    QVERIFY(!manager.saveKeys(files.privateKey, folder + "/blocker/u.public.key", 0));
    QVERIFY(!manager.isSaved(0));
    if (earlierPrivateKey)
        QCOMPARE(readFileBytes(files.privateKey), QByteArray("earlier"));
    else
        QVERIFY(!QFile::exists(files.privateKey));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), earlierPrivateKey ? 2 : 1);

    QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
}

void TestKeyManager::stoppedGenerationHoldsNoKey_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onWorker");

    QTest::newRow("kind 0 on this thread") << 0 << false;
    QTest::newRow("kind 1 on a worker") << 1 << true;
}

// Once stopped, a key manager makes no key: a generation gives up, and so
// does every later one; nothing can be saved.
void TestKeyManager::stoppedGenerationHoldsNoKey()
{
    QFETCH(int, kind);
    QFETCH(bool, onWorker);

    const KeyFiles files = filesIn(folder);
    KeyManager manager;
    manager.stopGeneration();
    if (onWorker) {
        const std::unique_ptr<QThread> worker(
            QThread::create([&manager, kind] { manager.generateOnWorker(kind); }));
        worker->start();
        QVERIFY(worker->wait(120000));
    } else {
        manager.generate(kind);
    }
    QVERIFY(!manager.hasKey());
    QVERIFY(manager.publicKeyData(kind).isEmpty());
    QVERIFY(!manager.saveKeys(files.privateKey, files.publicKey, kind));
    manager.generate(kind);
    QVERIFY(!manager.hasKey());
    QVERIFY(!QFile::exists(files.privateKey));
}

void TestKeyManager::keptFilesOutliveTheManager_data()
{
    QTest::addColumn<QString>("keeping");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("newKeyIn");
    QTest::addColumn<QStringList>("earlierIn");

    const QStringList saved { "u.private.key", "u.public.key" };
    const QStringList setAside { "u.private.key.bak", "u.public.key.bak" };
    const QStringList apart { "u.new.private.key", "u.new.public.key" };
    QTest::newRow("kept in place") << "in place"
                                   << "" << saved << setAside;
    QTest::newRow("kept in place, then rolled back") << "in place"
                                                     << "remove" << QStringList() << saved;
    QTest::newRow("kept in place, then committed") << "in place"
                                                   << "commit" << saved << QStringList();
    QTest::newRow("kept apart") << "apart"
                                << "" << apart << saved;
    QTest::newRow("kept apart, where those names are taken") << "apart"
                                                             << "names taken" << saved << setAside;
}

// Files kept for a save whose fate is unknown stay when the key manager goes,
// in place beside the files they replaced, or moved apart with the replaced
// files back; a later roll-back or commit still settles files kept in place.
void TestKeyManager::keptFilesOutliveTheManager()
{
    QFETCH(QString, keeping);
    QFETCH(QString, then);
    QFETCH(QStringList, newKeyIn);
    QFETCH(QStringList, earlierIn);

    const QDir keys(folder);
    for (const char *name : { "u.private.key", "u.public.key" }) {
        QFile earlier(keys.filePath(QLatin1String(name)));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QStringList apart { keys.filePath("u.new.private.key"),
        keys.filePath("u.new.public.key") };
    for (const QString &path : apart) {
        QFile taken(path);
        if (then == QLatin1String("names taken"))
            QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("taken") == 5);
    }
    QByteArray newKey;
    {
        KeyManager manager;
        manager.generate(0);
        QVERIFY(manager.saveKeys(keys.filePath("u.private.key"), keys.filePath("u.public.key"), 0));
        newKey = manager.privateKeyData(0);
        if (keeping == QLatin1String("in place")) {
            manager.keepFiles(0);
            QCOMPARE(manager.replacedFilePath(keys.filePath("u.private.key")),
                keys.filePath("u.private.key.bak"));
        } else {
            const QStringList now = manager.keepAt(0, apart.at(0), apart.at(1));
            QCOMPARE(now.first(), keys.filePath(newKeyIn.first()));
            QVERIFY(!manager.isSaved(0));
        }
        if (then == QLatin1String("remove"))
            manager.removeFiles(0);
        else if (then == QLatin1String("commit"))
            manager.commit();
    }

    if (newKeyIn.isEmpty())
        QVERIFY(!keys.entryList(QDir::Files).contains("u.new.private.key"));
    else
        QCOMPARE(readFileBytes(keys.filePath(newKeyIn.first())), newKey);
    for (const QString &name : earlierIn)
        QCOMPARE(readFileBytes(keys.filePath(name)), QByteArray("earlier"));
    QStringList expected = newKeyIn + earlierIn;
    if (then == QLatin1String("names taken")) {
        expected << "u.new.private.key"
                 << "u.new.public.key";
        QCOMPARE(readFileBytes(apart.first()), QByteArray("taken"));
    }
    expected.sort();
    QCOMPARE(keys.entryList(QDir::Files, QDir::Name), expected);
}

QTEST_GUILESS_MAIN(TestKeyManager)
#include "testkeymanager.moc"
