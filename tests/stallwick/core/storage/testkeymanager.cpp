/*
 * Checks that KeyManager generates an RSA key and saves it as key files, and checks the
 * PendingKeys records that carry a save from one program run to the next. saveKeys writes each
 * kind under unconfirmed names beside its final names, markSent together with a record in the
 * pending keys folder keeps those files once the key has gone to the server, and commit moves them
 * over the final names. Without a commit, the earlier files are left as they were. Other tests
 * cover how free waiting names are chosen, failures that report a file and a reason, recovery at
 * the next start by record state, and an operator's key left for that operator's next sign-in.
 */
#include "stallwick/core/storage/keymanager.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/pendingkeyrecord.h"
#include "stallwick/core/storage/pendingkeys.h"

#include "filesizelimit.h"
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

// Runs openssl rsa on one file with the given arguments; the result carries the exit code, the
// output and the errors.
PeerResult opensslRsa(const QStringList &arguments, const QString &path)
{
    return runPeer("openssl", QStringList { "rsa" } + arguments + QStringList { "-in", path });
}

// Returns the Modulus= line that openssl prints, or an empty array when the tool failed.
QByteArray modulus(const QStringList &arguments, const QString &path)
{
    const PeerResult result = opensslRsa(arguments + QStringList { "-noout", "-modulus" }, path);
    return result.exitCode == 0 ? result.output.trimmed() : QByteArray();
}

// The save records, as .json files in the pending keys folder, sorted by name.
QStringList journalEntries()
{
    return QDir(DataFolder().pendingKeysFolderPath())
        .entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
}

// True only when the whole content was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    void sentFilesOutliveTheManager_data();
    void sentFilesOutliveTheManager();
    void waitingNamesAreFree_data();
    void waitingNamesAreFree();
    void saveFailureNamesTheFileAndWhy_data();
    void saveFailureNamesTheFileAndWhy();
    void confirmedSaveClearsEarlierWaitingKeys();
    void recoveryOfWhatWasLeftBehind_data();
    void recoveryOfWhatWasLeftBehind();
    void operatorKeyLeftForItsSignIn();

private:
    KeyFiles filesIn(const QString &folder) const;

    TestHome home;
    QString folder;
};

// Every row starts in an empty home that holds a keys folder for the final names.
void TestKeyManager::init()
{
    QVERIFY(home.isValid());
    QVERIFY(home.emptyHome());
    folder = home.homePath() + "/keys";
    QVERIFY(QDir().mkpath(folder));
}

// With base u, the waiting names come out as u.unconfirmed.* and so on.
KeyFiles TestKeyManager::filesIn(const QString &path) const
{
    return { path + "/u.private.key", path + "/u.public.key", path + "/u.private.pem",
        path + "/u.public.pem" };
}

// Kind 0, and any kind other than 0 or 1, make a 1024-bit key; kind 1 makes a 4096-bit key.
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
    // One generated key is saved as both kinds. Kind 2 was never saved, so isSaved(2) is false and
    // privateKeyPath(2) is empty.
    QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
    QVERIFY(manager.saveKeys(files.privatePem, files.publicPem, 1));
    QVERIFY(manager.isSaved(0) && manager.isSaved(1) && !manager.isSaved(2));
    QCOMPARE(manager.privateKeyPath(0), files.privateKey);
    QCOMPARE(manager.publicKeyPath(1), files.publicPem);
    QCOMPARE(manager.privateKeyPath(2), QString());
    // Until the commit the key waits beside its final names.
    QCOMPARE(manager.unconfirmedPrivateKeyPath(0), folder + "/u.unconfirmed.private.key");
    QCOMPARE(manager.unconfirmedPublicKeyPath(1), folder + "/u.unconfirmed.public.pem");
    QVERIFY(!QFile::exists(files.privateKey));
    const QByteArray privateBlob = manager.privateKeyData(0);
    const QByteArray publicPem = manager.publicKeyData(1);
    QCOMPARE(readFileBytes(manager.unconfirmedPrivateKeyPath(0)), privateBlob);
    // An empty result from commit is what every test here takes as success.
    QVERIFY(manager.commit().isEmpty());

    QCOMPARE(readFileBytes(files.privateKey), privateBlob);
    QCOMPARE(readFileBytes(files.publicPem), publicPem);
    QVERIFY(publicPem.startsWith("-----BEGIN RSA PUBLIC KEY-----"));

    const PeerResult blobCheck
        = opensslRsa({ "-inform", "MSBLOB", "-check", "-noout" }, files.privateKey);
    QVERIFY2(blobCheck.exitCode == 0, blobCheck.errors.constData());
    const PeerResult pemCheck = opensslRsa({ "-check", "-noout" }, files.privatePem);
    QVERIFY2(pemCheck.exitCode == 0, pemCheck.errors.constData());

    const QByteArray expected = modulus({ "-inform", "MSBLOB" }, files.privateKey);
    // Each hex digit holds 4 bits, so a 1024-bit key gives the 8 characters of "Modulus=" plus 256
    // digits, 264 characters in all.
    QCOMPARE(expected.size(), int(qstrlen("Modulus=")) + bits / 4);
    // All four files carry one modulus, so both kinds hold the same key.
    QCOMPARE(modulus({}, files.privatePem), expected);
    QCOMPARE(modulus({ "-pubin", "-inform", "MSBLOB" }, files.publicKey), expected);
    QCOMPARE(modulus({ "-RSAPublicKey_in" }, files.publicPem), expected);

    QCOMPARE(modeOf(files.privateKey), ownerOnly());
    QCOMPARE(modeOf(files.privatePem), ownerOnly());
    // Only the four final files remain: commit left no waiting name behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QCOMPARE(journalEntries(), QStringList());
}

// The rows combine committing or not with earlier files at the final names or none.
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
        for (const QString &path : paths)
            QVERIFY(writeBytes(path, "earlier " + path.toUtf8()));
    }
    QVERIFY(writeBytes(folder + "/notes.txt", "kept"));
    // True while every final name holds its earlier content, or, when there were no earlier files,
    // while reading it gives an empty array.
    const auto untouched = [&] {
        for (const QString &path : paths) {
            if (readFileBytes(path) != (earlierFiles ? "earlier " + path.toUtf8() : QByteArray()))
                return false;
        }
        return true;
    };

    QMap<QString, QByteArray> written;
    {
        KeyManager manager;
        manager.generate(0);
        QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
        QVERIFY(manager.saveKeys(files.privatePem, files.publicPem, 1));
        // The waiting files are taken in the same order as paths: private key, public key, private
        // pem, public pem.
        const QStringList waiting = manager.unconfirmedFiles();
        for (int i = 0; i < paths.size(); ++i)
            written.insert(paths.at(i), readFileBytes(waiting.at(i)));
        // The files of before are never touched before the commit.
        QVERIFY(untouched());
        if (commit) {
            QVERIFY(manager.commit().isEmpty());
            // After the commit the manager holds no key and no saved kind, while isCommitted
            // reports the commit.
            QVERIFY(manager.isCommitted());
            QVERIFY(!manager.hasKey());
            QVERIFY(!manager.isSaved(0));
        }
    }

    // The manager has been destroyed by now. Without a commit the earlier files must be untouched,
    // and the listing below shows that its waiting files are gone as well.
    for (const QString &path : paths) {
        if (commit)
            QCOMPARE(readFileBytes(path), written.value(path));
    }
    if (!commit)
        QVERIFY(untouched());
    // notes.txt, which belongs to no key, stays in every row.
    const QStringList expectedEntries = commit || earlierFiles ? QStringList { "notes.txt",
        "u.private.key", "u.private.pem", "u.public.key", "u.public.pem" }
                                                               : QStringList { "notes.txt" };
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedEntries);
    QCOMPARE(journalEntries(), QStringList());
}

// A kind that was saved once refuses any further save, even of a newly generated key under other
// names. The first waiting file, its contents and the recorded paths all stay as they were, and no
// file of the refused names appears.
void TestKeyManager::secondSaveOfAKindRefused()
{
    const KeyFiles files = filesIn(folder);
    KeyManager manager;
    manager.generate(0);
    QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
    const QString waiting = manager.unconfirmedPrivateKeyPath(0);
    const QByteArray firstKey = readFileBytes(waiting);

    manager.generate(0);
    QVERIFY(!manager.saveKeys(files.privateKey, files.publicKey, 0));
    QVERIFY(!manager.saveKeys(folder + "/v.private.key", folder + "/v.public.key", 0));
    QCOMPARE(readFileBytes(waiting), firstKey);
    QCOMPARE(manager.privateKeyPath(0), files.privateKey);
    QCOMPARE(manager.unconfirmedPrivateKeyPath(0), waiting);
    QVERIFY(!QFile::exists(folder + "/v.private.key"));
    QVERIFY(!QFile::exists(folder + "/v.unconfirmed.private.key"));
}

// Before generate, the key data is empty and a save writes nothing at all to the folder.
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
    if (earlierPrivateKey)
        QVERIFY(writeBytes(files.privateKey, "earlier"));
    // A plain file named blocker makes every path through it unwritable.
    QVERIFY(writeBytes(folder + "/blocker", QByteArray()));

    KeyManager manager;
    manager.generate(0);
    QVERIFY(!manager.saveKeys(files.privateKey, folder + "/blocker/u.public.key", 0));
    QVERIFY(!manager.isSaved(0));
    // The failure names the waiting public name, which is the file the save tried to write.
    QCOMPARE(manager.saveFailure().path(), folder + "/blocker/u.unconfirmed.public.key");
    if (earlierPrivateKey)
        QCOMPARE(readFileBytes(files.privateKey), QByteArray("earlier"));
    else
        QVERIFY(!QFile::exists(files.privateKey));
    // What is left is blocker, plus the earlier private key when there was one; the private file
    // written for the failed save is gone.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), earlierPrivateKey ? 2 : 1);
    QCOMPARE(journalEntries(), QStringList());

    // The same manager can still save this kind after a failed attempt.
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
    // generateOnWorker runs on a thread of its own, which gets up to two minutes to end.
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
    // A later generate still makes no key once generation has been stopped.
    manager.generate(kind);
    QVERIFY(!manager.hasKey());
    QVERIFY(!QFile::exists(files.privateKey));
}

// then gives what follows the save: nothing, markNotTaken, commit, or no markSent at all.
// waitingKept means the unconfirmed pair and its record remain, and newKeyInPlace means the final
// private key holds the new key.
void TestKeyManager::sentFilesOutliveTheManager_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("waitingKept");
    QTest::addColumn<bool>("newKeyInPlace");

    QTest::newRow("sent; the manager goes") << "" << true << false;
    QTest::newRow("sent, shown not taken; the manager goes") << "not taken" << false << false;
    QTest::newRow("sent, then committed") << "commit" << false << true;
    QTest::newRow("never sent; the manager goes") << "never sent" << false << false;
}

// From the moment a key is sent its files stay, whatever becomes of its key
// manager, until the server's answer shows it did not take the key; the files
// of before are touched by the commit alone.
void TestKeyManager::sentFilesOutliveTheManager()
{
    QFETCH(QString, then);
    QFETCH(bool, waitingKept);
    QFETCH(bool, newKeyInPlace);

    const KeyFiles files = filesIn(folder);
    QVERIFY(writeBytes(files.privateKey, "earlier private"));
    QVERIFY(writeBytes(files.publicKey, "earlier public"));
    QByteArray newKey;
    {
        KeyManager manager;
        // A user purpose, which goes into the record and is read back from it below.
        manager.setPurpose(KeyPurpose::forUser(5, "Киоск 5", "op7", "Анна Ли", false));
        manager.generate(0);
        QVERIFY(manager.saveKeys(files.privateKey, files.publicKey, 0));
        newKey = manager.privateKeyData(0);
        if (then != QLatin1String("never sent"))
            QVERIFY(manager.markSent());
        // A sent key's files are not removed on request.
        manager.removeFiles(0);
        if (then == QLatin1String("not taken"))
            manager.markNotTaken();
        else if (then == QLatin1String("commit"))
            QVERIFY(manager.commit().isEmpty());
    }

    // The earlier final files remain in every row; the waiting pair is listed only when the key
    // was sent and never settled.
    QStringList expected { "u.private.key", "u.public.key" };
    if (waitingKept)
        expected << "u.unconfirmed.private.key"
                 << "u.unconfirmed.public.key";
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readFileBytes(files.privateKey), newKeyInPlace ? newKey : "earlier private");
    if (waitingKept) {
        QCOMPARE(readFileBytes(folder + "/u.unconfirmed.private.key"), newKey);
        QCOMPARE(modeOf(folder + "/u.unconfirmed.private.key"), ownerOnly());
        // The waiting pair must still be one key, with the same modulus in its private and public
        // files.
        QCOMPARE(modulus({ "-inform", "MSBLOB" }, folder + "/u.unconfirmed.private.key"),
            modulus({ "-pubin", "-inform", "MSBLOB" }, folder + "/u.unconfirmed.public.key"));
    }
    // A sent key's record stays for the next start, owner-only.
    const QStringList records = journalEntries();
    QCOMPARE(records.size(), waitingKept ? 1 : 0);
    if (waitingKept) {
        const QString record = DataFolder().pendingKeysFolderPath() + '/' + records.first();
        QCOMPARE(modeOf(record), ownerOnly());
        // Read back from its file, the record is in state Sent and holds the purpose and the final
        // private path given at the save.
        const auto read = PendingKeyRecord::inspect(record);
        QVERIFY(read);
        QCOMPARE(read->state(), PendingKeyRecord::State::Sent);
        QCOMPARE(read->purpose().userName, QStringLiteral("Анна Ли"));
        QCOMPARE(read->keys().first().privatePath, files.privateKey);
    }
}

void TestKeyManager::waitingNamesAreFree_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("recordedElsewhere");
    QTest::addColumn<QString>("mark");

    QTest::newRow("none yet") << QStringList() << false << ".unconfirmed";
    QTest::newRow("the key files of the user") << QStringList { "uop7_Anna.private.key",
        "uop7_Anna.public.pem" } << false << ".unconfirmed";
    QTest::newRow("one of the four taken")
        << QStringList { "uop7_Anna.unconfirmed.public.pem" } << false << ".unconfirmed2";
    QTest::newRow("the first two names taken")
        << QStringList { "uop7_Anna.unconfirmed.private.key", "uop7_Anna.unconfirmed2.private.pem" }
        << false << ".unconfirmed3";
    QTest::newRow("named by the record of a save not yet written")
        << QStringList() << true << ".unconfirmed2";
}

// The four names of one key go together, and none of them replaces a file
// already there or one that another save is about to write.
void TestKeyManager::waitingNamesAreFree()
{
    QFETCH(QStringList, present);
    QFETCH(bool, recordedElsewhere);
    QFETCH(QString, mark);

    for (const QString &name : present)
        QVERIFY(writeBytes(folder + '/' + name, "taken"));
    const QString base = folder + "/uop7_Anna";
    FileFailure failure;
    std::unique_ptr<PendingKeyRecord> elsewhere;
    // A record in state Writing names .unconfirmed pem files for the same base although no such
    // file exists, so the manager must skip that mark as well.
    if (recordedElsewhere) {
        elsewhere = PendingKeys().newRecord(failure);
        QVERIFY(elsewhere);
        elsewhere->setMark(".unconfirmed");
        elsewhere->setKeys(
            { KeyFilePair::named(1, base + ".private.pem", base + ".public.pem", ".unconfirmed") });
        QVERIFY(elsewhere->write(PendingKeyRecord::State::Writing, failure));
    }
    KeyManager manager;
    manager.generate(0);
    QVERIFY(manager.saveKeys(base + ".private.key", base + ".public.key", 0));
    QVERIFY(manager.saveKeys(base + ".private.pem", base + ".public.pem", 1));
    const QString waiting = base + mark;
    QCOMPARE(manager.unconfirmedFiles(),
        QStringList({ waiting + ".private.key", waiting + ".public.key", waiting + ".private.pem",
            waiting + ".public.pem" }));
    // The files that were already there keep their contents.
    for (const QString &name : present)
        QCOMPARE(readFileBytes(folder + '/' + name), QByteArray("taken"));
}

// room is a file size limit in bytes, or -1 for none. failedFile is relative to the keys folder,
// or, when it starts with *, the ending of a name in the pending keys folder. With a room of 0 the
// failure names the record, so the record is written before any key file.
void TestKeyManager::saveFailureNamesTheFileAndWhy_data()
{
    QTest::addColumn<QString>("keyBase");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("failedFile");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder missing") << "missing/u" << -1 << "missing/u.unconfirmed.private.key"
                                    << "The folder does not exist.";
    QTest::newRow("a file where a folder should be")
        << "blocker/u" << -1 << "blocker/u.unconfirmed.private.key"
        << "A part of the path is a file, not a folder.";
    // The record of the save is a few hundred bytes; the private key BLOB
    // has 596.
    QTest::newRow("no room for the private key")
        << "u" << 400 << "u.unconfirmed.private.key"
        << "The file would be larger than the system allows.";
    QTest::newRow("no room for the record") << "u" << 0 << "*.json"
                                            << "The file would be larger than the system allows.";
}

// A save that fails names the file it could not write and the system's
// reason in the program's words, and leaves nothing behind.
void TestKeyManager::saveFailureNamesTheFileAndWhy()
{
    QFETCH(QString, keyBase);
    QFETCH(int, room);
    QFETCH(QString, failedFile);
    QFETCH(QString, reason);

    QVERIFY(writeBytes(folder + "/blocker", QByteArray()));
    KeyManager manager;
    manager.generate(0);
    const QString base = folder + '/' + keyBase;
    {
        // The limit lasts only through saveKeys, so the files can be read below without it.
        std::unique_ptr<FileSizeLimit> limit;
        if (room >= 0) {
            limit = std::make_unique<FileSizeLimit>(rlim_t(room));
            QVERIFY(limit->isActive());
        }
        QVERIFY(!manager.saveKeys(base + ".private.key", base + ".public.key", 0));
    }
    const FileFailure failure = manager.saveFailure();
    if (failedFile.startsWith('*'))
        QVERIFY2(failure.path().startsWith(DataFolder().pendingKeysFolderPath() + '/')
                && failure.path().endsWith(failedFile.mid(1)),
            qPrintable(failure.path()));
    else
        QCOMPARE(failure.path(), folder + '/' + failedFile);
    QCOMPARE(failure.reason(), reason);
    // Only blocker remains, with no waiting file and no record.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "blocker" });
    QCOMPARE(journalEntries(), QStringList());
    QVERIFY(!manager.isSaved(0));
}

// A lost answer leaves a key waiting; a later save of the same files that the
// server confirms clears it and its record, while a save that a running
// program still holds keeps its own.
void TestKeyManager::confirmedSaveClearsEarlierWaitingKeys()
{
    const KeyFiles files = filesIn(folder);
    // Generates a key, saves both kinds under the same four final names, and marks the key sent;
    // each manager's files get the next free mark.
    const auto saveAndSend = [&files](KeyManager &manager) {
        manager.setPurpose(KeyPurpose::forUser(5, "Киоск 5", "op7", "Анна Ли", false));
        manager.generate(0);
        return manager.saveKeys(files.privateKey, files.publicKey, 0)
            && manager.saveKeys(files.privatePem, files.publicPem, 1) && manager.markSent();
    };
    {
        // lost goes out of scope sent but not committed, so its files and its record stay.
        KeyManager lost;
        QVERIFY(saveAndSend(lost));
    }
    KeyManager running;
    QVERIFY(saveAndSend(running));
    // The first set holds .unconfirmed, so the running save gets .unconfirmed2.
    QCOMPARE(running.unconfirmedPrivateKeyPath(0), folder + "/u.unconfirmed2.private.key");
    QCOMPARE(journalEntries().size(), 2);

    KeyManager confirmed;
    QVERIFY(saveAndSend(confirmed));
    const QByteArray serverKey = confirmed.privateKeyData(0);
    // The third manager's commit puts its key at the final names and also clears lost's
    // .unconfirmed set and record, while running's .unconfirmed2 set stays because that manager
    // still holds it.
    QVERIFY(confirmed.commit().isEmpty());

    QStringList expected { "u.private.key", "u.private.pem", "u.public.key", "u.public.pem",
        "u.unconfirmed2.private.key", "u.unconfirmed2.private.pem", "u.unconfirmed2.public.key",
        "u.unconfirmed2.public.pem" };
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readFileBytes(files.privateKey), serverKey);
    QCOMPARE(modulus({}, files.privatePem), modulus({ "-inform", "MSBLOB" }, files.privateKey));
    // The record of the running save alone.
    QCOMPARE(journalEntries().size(), 1);
}

// held keeps the record object alive across recover, reported is the number of keys that recover
// returns, and recordsLeft counts both the records and the locks that remain.
void TestKeyManager::recoveryOfWhatWasLeftBehind_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("operatorKey");
    QTest::addColumn<bool>("halfMoved");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("finalHolds");
    QTest::addColumn<bool>("waitingKept");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("recordsLeft");

    const int writing = int(PendingKeyRecord::State::Writing);
    const int sent = int(PendingKeyRecord::State::Sent);
    const int confirmed = int(PendingKeyRecord::State::Confirmed);
    QTest::newRow("writing: never sent")
        << writing << false << false << false << "old" << false << 0 << 0;
    QTest::newRow("sent, a user's key: kept and reported")
        << sent << false << false << false << "old" << true << 1 << 0;
    QTest::newRow("sent, the operator's key: kept for the sign-in")
        << sent << true << false << false << "old" << true << 0 << 1;
    QTest::newRow("confirmed: put in place")
        << confirmed << false << false << false << "new" << false << 0 << 0;
    QTest::newRow("confirmed, one half moved before the crash")
        << confirmed << true << true << false << "new" << false << 0 << 0;
    QTest::newRow("held by a running save: left alone")
        << writing << false << false << true << "old" << true << 0 << 1;
}

// What a save left behind when its program ended is settled at the next
// start by the state its record had reached.
void TestKeyManager::recoveryOfWhatWasLeftBehind()
{
    QFETCH(int, state);
    QFETCH(bool, operatorKey);
    QFETCH(bool, halfMoved);
    QFETCH(bool, held);
    QFETCH(QString, finalHolds);
    QFETCH(bool, waitingKept);
    QFETCH(int, reported);
    QFETCH(int, recordsLeft);

    const KeyFiles files = filesIn(folder);
    // The waiting names of the pair use the mark given by KeyFilePair::mark(1), and the test
    // writes the four files by hand.
    const KeyFilePair pair
        = KeyFilePair::named(0, files.privateKey, files.publicKey, KeyFilePair::mark(1));
    QVERIFY(writeBytes(files.privateKey, "old private"));
    QVERIFY(writeBytes(files.publicKey, "old public"));
    QVERIFY(writeBytes(pair.unconfirmedPrivatePath, "new private"));
    QVERIFY(writeBytes(pair.unconfirmedPublicPath, "new public"));
    // halfMoved renames the waiting private file over its final name first, as a commit cut short
    // would leave it.
    if (halfMoved)
        QVERIFY(QFile::remove(files.privateKey)
            && QFile::rename(pair.unconfirmedPrivatePath, files.privateKey));
    FileFailure failure;
    std::unique_ptr<PendingKeyRecord> record = PendingKeys().newRecord(failure);
    QVERIFY(record);
    record->setPurpose(operatorKey ? KeyPurpose::forOperator("1000001001", "oper1")
                                   : KeyPurpose::forUser(5, "Киоск 5", "op7", "Анна Ли", true));
    record->setMark(KeyFilePair::mark(1));
    record->setKeys({ pair });
    QVERIFY(record->write(PendingKeyRecord::State(state), failure));
    // Without held the record object is dropped, as when its program has ended; with held it stays
    // alive while recover runs.
    if (!held)
        record.reset();

    // The rows show recover settling each save by its state: Writing drops the waiting files,
    // Confirmed puts them in place, and Sent keeps them, reporting a user's key but leaving an
    // operator's record for that operator's sign-in.
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();

    QCOMPARE(readFileBytes(files.privateKey), finalHolds.toUtf8() + " private");
    QCOMPARE(readFileBytes(files.publicKey), finalHolds.toUtf8() + " public");
    QCOMPARE(QFile::exists(pair.unconfirmedPrivatePath), waitingKept);
    QCOMPARE(QFile::exists(pair.unconfirmedPublicPath), waitingKept);
    QCOMPARE(kept.size(), reported);
    if (reported) {
        QCOMPARE(kept.first().purpose.userLogin, QStringLiteral("op7"));
        QCOMPARE(kept.first().files, pair.unconfirmedPaths());
    }
    QCOMPARE(journalEntries().size(), recordsLeft);
    // No lock without its record is left either.
    QCOMPARE(QDir(DataFolder().pendingKeysFolderPath())
                 .entryList({ QStringLiteral("*.lock") }, QDir::Files)
                 .size(),
        recordsLeft);
}

// The operator's key upload left open is taken up by that operator's next
// sign-in alone, by one program at a time, and settled there.
void TestKeyManager::operatorKeyLeftForItsSignIn()
{
    const KeyFiles files = filesIn(folder);
    QVERIFY(writeBytes(files.privateKey, "old private"));
    QByteArray newKey;
    {
        KeyManager renewal;
        renewal.setPurpose(KeyPurpose::forOperator("1000001001", "oper1"));
        renewal.generate(0);
        QVERIFY(renewal.saveKeys(files.privateKey, files.publicKey, 0));
        QVERIFY(renewal.markSent());
        newKey = renewal.privateKeyData(0);
        // While renewal still exists, its record cannot be taken.
        QVERIFY(!PendingKeys().takeOperatorKey("1000001001", "oper1"));
    }
    // recover neither reports nor settles an operator's sent key.
    QVERIFY(PendingKeys().recover().isEmpty());
    // Another login under the same number gets nothing.
    QVERIFY(!PendingKeys().takeOperatorKey("1000001001", "smsoper"));
    // OPER1 matches oper1, so the login is compared without regard to case.
    std::unique_ptr<PendingKeyRecord> record = PendingKeys().takeOperatorKey("1000001001", "OPER1");
    QVERIFY(record);
    // Once the record has been taken, a second take fails.
    QVERIFY(!PendingKeys().takeOperatorKey("1000001001", "oper1"));

    // A manager built from the taken record is already sent and holds no key, but it knows the
    // final and waiting paths from the record. Its commit puts the new key in place and clears the
    // record.
    KeyManager settling(std::move(record));
    QVERIFY(settling.isSent());
    QVERIFY(!settling.hasKey());
    QCOMPARE(settling.privateKeyPath(0), files.privateKey);
    QCOMPARE(readFileBytes(settling.unconfirmedPrivateKeyPath(0)), newKey);
    QVERIFY(settling.commit().isEmpty());
    QCOMPARE(readFileBytes(files.privateKey), newKey);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({ "u.private.key", "u.public.key" }));
    QCOMPARE(journalEntries(), QStringList());
}

// Makes a main that runs every private slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestKeyManager)
#include "testkeymanager.moc"
