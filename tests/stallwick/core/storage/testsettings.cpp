/*
 * Tests Settings over a QSettings store and a key file kept beside it, with the proxy password
 * kept protected through SecretProtector. restart() drops both objects and builds them anew on the
 * same store, so each check after it reads what was written to disk, not what was held in memory.
 * init() clears the store and removes the key file, so every test starts from the defaults with no
 * key. The tests cover defaults, values kept across restarts, the password never appearing in
 * plain text, damaged, missing, unwritable or FIFO key files, bad stored ports, writes cut short
 * by a file size limit, and changes made by other running processes.
 */
#include "stallwick/core/storage/settings.h"

#include "stallwick/core/storage/secretprotector.h"
#include "fifowatchdog.h"
#include "filesizelimit.h"
#include "settingswriterrun.h"
#include "testhome.h"

#include <QDirIterator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Its UTF-8, base64 and hex forms are what passwordNeverInPlainText searches the config files for.
const QString password = QStringLiteral("Pr0xy-s3cret");
// A password outside Latin-1, to check that protecting and reading back keep every character.
const QString cyrillicPassword = QStringLiteral("Пароль-1");

// Every proxy field set; tests call this again for expected values instead of keeping a copy.
ProxySettings sampleProxy()
{
    ProxySettings proxy;
    proxy.useProxy = true;
    proxy.host = QStringLiteral("proxy.example.test");
    proxy.port = 3128;
    proxy.user = QStringLiteral("dealer");
    proxy.password = password;
    return proxy;
}

}

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void valuesSurviveRestart();
    void passwordNeverInPlainText();
    void unreadablePassword_data();
    void unreadablePassword();
    void secretFilesOwnerOnly();
    void damagedKeyFileReplaced();
    void unwritableKeyFileFailsTheSave();
    void emptyPasswordKeepsAnUnreadableOne_data();
    void emptyPasswordKeepsAnUnreadableOne();
    void fifoInPlaceOfTheKeyFile();
    void endpointPort_data();
    void endpointPort();
    void unwrittenChangeKeepsTheStore_data();
    void unwrittenChangeKeepsTheStore();
    void sameSizeChangesInARow();
    void languageHeldBeforeAnotherRun();
    void anotherRunsChangeRead_data();
    void anotherRunsChangeRead();

private:
    void restart();

    TestHome home;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<Settings> settings;
};

// Settings is reset before the store because it was given the raw pointer store.get(), so it must
// never outlive the QSettings it points to.
void TestSettings::restart()
{
    settings.reset();
    store.reset();
    // The same organization and application names each time, so a new QSettings opens the file the
    // previous one wrote.
    store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        QStringLiteral("Fenwary"), QStringLiteral("Fenwary Stallwick"));
    settings = std::make_unique<Settings>(store.get(), nullptr);
}

void TestSettings::init()
{
    QVERIFY(home.isValid());
    restart();
    // clear() followed by sync() puts the empty store on disk, not just in memory.
    store->clear();
    store->sync();
    // Removing a key file that is not there just returns false, which is ignored here.
    QFile::remove(settings->secretKeyFilePath());
}

void TestSettings::cleanup()
{
    // Same order as in restart(): Settings goes before the store it points to.
    settings.reset();
    store.reset();
}

void TestSettings::defaults()
{
    QCOMPARE(settings->language(), QStringLiteral("en"));
    const ProxySettings proxy = settings->proxy();
    QCOMPARE(proxy.useProxy, false);
    QCOMPARE(proxy.host, QString());
    QCOMPARE(proxy.port, 0);
    QCOMPARE(proxy.user, QString());
    QCOMPARE(proxy.password, QString());
    QCOMPARE(settings->apiHost(), Settings::defaultApiHost());
    QCOMPARE(settings->apiPort(), 443);
    QCOMPARE(settings->updateHost(), Settings::defaultUpdateHost());
    QCOMPARE(settings->caCertificatesFile(), QString());
    QVERIFY(!settings->apiHost().isEmpty() && !settings->updateHost().isEmpty());
}

void TestSettings::valuesSurviveRestart()
{
    // Six setters run below but only setProxy is expected to emit proxySaved, and to emit it
    // exactly once.
    QSignalSpy saved(settings.get(), &Settings::proxySaved);
    ProxySettings stored = sampleProxy();
    stored.password = cyrillicPassword;
    settings->setLanguage(QStringLiteral("ru"));
    settings->setProxy(stored);
    settings->setApiHost(QStringLiteral("127.0.0.1"));
    settings->setApiPort(8443);
    settings->setUpdateHost(QStringLiteral("localhost"));
    settings->setCaCertificatesFile(QStringLiteral("/etc/stallwick/dealer-ca.pem"));
    QCOMPARE(saved.count(), 1);
    // first().first() is the first argument of the first emission, the saved ProxySettings.
    QCOMPARE(saved.first().first().value<ProxySettings>().host, sampleProxy().host);

    // QSettings writes pending changes when destroyed, so the new objects read these values from
    // the file.
    restart();
    QCOMPARE(settings->language(), QStringLiteral("ru"));
    const ProxySettings proxy = settings->proxy();
    QCOMPARE(proxy.useProxy, true);
    QCOMPARE(proxy.host, sampleProxy().host);
    QCOMPARE(proxy.port, 3128);
    QCOMPARE(proxy.user, sampleProxy().user);
    QCOMPARE(proxy.password, cyrillicPassword);
    QCOMPARE(settings->apiHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(settings->apiPort(), 8443);
    QCOMPARE(settings->updateHost(), QStringLiteral("localhost"));
    QCOMPARE(settings->caCertificatesFile(), QStringLiteral("/etc/stallwick/dealer-ca.pem"));
}

void TestSettings::passwordNeverInPlainText()
{
    settings->setProxy(sampleProxy());
    store->sync();

    // The plain text and two common encodings of it; none may appear in any file.
    const QList<QByteArray> forms { password.toUtf8(), password.toUtf8().toBase64(),
        password.toUtf8().toHex() };
    int filesSearched = 0;
    // Every file, hidden ones included, in every folder under the config path, which covers the
    // store and the key file.
    QDirIterator files(home.configPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray content = readFileBytes(files.next());
        ++filesSearched;
        for (const QByteArray &form : forms)
            QVERIFY2(!content.contains(form), qPrintable(files.filePath()));
    }
    // At least the store and the key file were searched, so the loop did not pass merely because
    // it found no files.
    QVERIFY(filesSearched >= 2);
    // Something non-empty was stored for the password, so it was kept in a protected form rather
    // than dropped.
    QVERIFY(!store->value(QStringLiteral("proxy/pwd")).toString().isEmpty());
}

void TestSettings::unreadablePassword_data()
{
    QTest::addColumn<bool>("tamperValue");
    QTest::addColumn<bool>("replaceKeyFile");

    QTest::newRow("value changed") << true << false;
    QTest::newRow("another key file") << false << true;
}

void TestSettings::unreadablePassword()
{
    QFETCH(bool, tamperValue);
    QFETCH(bool, replaceKeyFile);

    settings->setProxy(sampleProxy());
    if (tamperValue) {
        QByteArray value
            = QByteArray::fromBase64(store->value(QStringLiteral("proxy/pwd")).toByteArray());
        // Flips the lowest bit of the middle byte of the decoded value, e.g. byte 20 of a 40-byte
        // value, then stores it re-encoded.
        value[value.size() / 2] = char(value.at(value.size() / 2) ^ 0x01);
        store->setValue(QStringLiteral("proxy/pwd"), QString::fromLatin1(value.toBase64()));
    }
    if (replaceKeyFile) {
        QVERIFY(QFile::remove(settings->secretKeyFilePath()));
        // A fresh SecretProtector on the emptied path leaves a different key there, so the stored
        // value no longer matches its key.
        SecretProtector(settings->secretKeyFilePath()).protect(QStringLiteral("other"));
    }
    restart();

    const ProxySettings proxy = settings->proxy();
    // Only the password is lost; the next line checks that the other proxy fields still read back.
    QCOMPARE(proxy.password, QString());
    QCOMPARE(proxy.host, sampleProxy().host);
}

void TestSettings::secretFilesOwnerOnly()
{
    settings->setProxy(sampleProxy());
    store->sync();

    QCOMPARE(store->status(), QSettings::NoError);
    // Both the store file and the key file must be readable and writable by their owner alone.
    QCOMPARE(modeOf(store->fileName()), ownerOnly());
    QCOMPARE(modeOf(settings->secretKeyFilePath()), ownerOnly());
    // The key is 32 bytes, the size that damagedKeyFileReplaced also expects after repair.
    QCOMPARE(QFileInfo(settings->secretKeyFilePath()).size(), 32);
    QCOMPARE(QFileInfo(settings->secretKeyFilePath()).absolutePath(),
        QFileInfo(store->fileName()).absolutePath());
}

void TestSettings::damagedKeyFileReplaced()
{
    // A 5-byte key file, too short to be a 32-byte key; saving must replace it with a full one.
    QFile keyFile(settings->secretKeyFilePath());
    QVERIFY(keyFile.open(QIODevice::WriteOnly));
    keyFile.write("short");
    keyFile.close();

    settings->setProxy(sampleProxy());
    restart();
    QCOMPARE(settings->proxy().password, password);
    QCOMPARE(QFileInfo(settings->secretKeyFilePath()).size(), 32);
    QCOMPARE(modeOf(settings->secretKeyFilePath()), ownerOnly());
}

// A folder where the key file belongs: the new password cannot be protected,
// the save fails as a whole and the proxy stored before stays as it was.
void TestSettings::unwritableKeyFileFailsTheSave()
{
    // The first save creates the key; its bytes and the stored value are kept so they can be
    // restored and compared later.
    QCOMPARE(settings->setProxy(sampleProxy()), Settings::ProxySave::Saved);
    const QByteArray key = readFileBytes(settings->secretKeyFilePath());
    const QString storedPassword = store->value(QStringLiteral("proxy/pwd")).toString();
    QVERIFY(QFile::remove(settings->secretKeyFilePath()));
    // A folder at the key file's path cannot be opened as a file for writing.
    QVERIFY(QDir().mkdir(settings->secretKeyFilePath()));

    QSignalSpy saved(settings.get(), &Settings::proxySaved);
    ProxySettings changed = sampleProxy();
    changed.host = QStringLiteral("other.example.test");
    changed.password = cyrillicPassword;
    // KeyFileNotWritten, no signal, and neither the stored password nor the host changed: the save
    // is all or nothing.
    QCOMPARE(settings->setProxy(changed), Settings::ProxySave::KeyFileNotWritten);
    QVERIFY(saved.isEmpty());
    QCOMPARE(store->value(QStringLiteral("proxy/pwd")).toString(), storedPassword);
    QCOMPARE(settings->proxy().host, sampleProxy().host);

    // Putting the old key back and restarting shows that the password stored first was never
    // overwritten.
    QVERIFY(QDir().rmdir(settings->secretKeyFilePath()));
    QFile keyFile(settings->secretKeyFilePath());
    QVERIFY(keyFile.open(QIODevice::WriteOnly) && keyFile.write(key) == key.size());
    keyFile.close();
    restart();
    QCOMPARE(settings->proxy().password, password);
}

void TestSettings::emptyPasswordKeepsAnUnreadableOne_data()
{
    QTest::addColumn<bool>("keyFileBack");
    QTest::addColumn<QString>("expected");

    // The stored password stays unreadable while the key is gone, and reads back again once the
    // key returns.
    QTest::newRow("key file still gone") << false << QString();
    QTest::newRow("key file back") << true << password;
}

// The window shows an empty password where the stored one cannot be read;
// saving the other fields must not wipe the stored one.
void TestSettings::emptyPasswordKeepsAnUnreadableOne()
{
    QFETCH(bool, keyFileBack);
    QCOMPARE(settings->setProxy(sampleProxy()), Settings::ProxySave::Saved);
    const QByteArray key = readFileBytes(settings->secretKeyFilePath());
    QVERIFY(QFile::remove(settings->secretKeyFilePath()));
    restart();
    ProxySettings shown = settings->proxy();
    QCOMPARE(shown.password, QString());

    shown.host = QStringLiteral("other.example.test");
    // Saving an empty password while the stored one cannot be read still reports Saved but keeps
    // the stored value.
    QCOMPARE(settings->setProxy(shown), Settings::ProxySave::Saved);
    if (keyFileBack) {
        QFile keyFile(settings->secretKeyFilePath());
        QVERIFY(keyFile.open(QIODevice::WriteOnly) && keyFile.write(key) == key.size());
    }
    restart();
    QCOMPARE(settings->proxy().host, shown.host);
    QTEST(settings->proxy().password, "expected");

    // A password that can be read is cleared when the operator clears it.
    QCOMPARE(settings->setProxy(sampleProxy()), Settings::ProxySave::Saved);
    ProxySettings cleared = sampleProxy();
    cleared.password.clear();
    QCOMPARE(settings->setProxy(cleared), Settings::ProxySave::Saved);
    restart();
    QCOMPARE(settings->proxy().password, QString());
    // Once a readable password is cleared, the stored value itself is empty, not a protected empty
    // string.
    QCOMPARE(store->value(QStringLiteral("proxy/pwd")).toString(), QString());
}

// A FIFO would keep the reader of the key file waiting for ever, at start-up.
void TestSettings::fifoInPlaceOfTheKeyFile()
{
    const QString keyFile = settings->secretKeyFilePath();
    // Mode 0600 and a return of 0 mean the FIFO was made where the key file belongs.
    QCOMPARE(::mkfifo(QFile::encodeName(keyFile).constData(), 0600), 0);
    // A value in the password slot, so reading the proxy has something to unprotect and reaches
    // for the key file.
    store->setValue(
        QStringLiteral("proxy/pwd"), QStringLiteral("c29tZSBwcm90ZWN0ZWQgYnl0ZXMgaGVyZQ=="));
    store->sync();

    ProxySettings read;
    // finishesWithoutWaitingOn, from fifowatchdog.h, fails the check if the call blocks on the
    // FIFO.
    QVERIFY(finishesWithoutWaitingOn(keyFile, [&] { read = settings->proxy(); }));
    QCOMPARE(read.password, QString());
    // Starts from a failing result, so the compare below cannot pass if the call never ran.
    Settings::ProxySave saved = Settings::ProxySave::FileNotWritten;
    QVERIFY(finishesWithoutWaitingOn(keyFile, [&] { saved = settings->setProxy(sampleProxy()); }));
    QCOMPARE(saved, Settings::ProxySave::Saved);
    // After the save, a regular file has taken the FIFO's place.
    QVERIFY(QFileInfo(keyFile).isFile());
    restart();
    QCOMPARE(settings->proxy().password, password);
}

void TestSettings::endpointPort_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    // A number outside 1 to 65535, zero or a non-number all fall back to 443.
    QTest::newRow("local server") << QVariant(8443) << 8443;
    QTest::newRow("not a number") << QVariant("https") << 443;
    QTest::newRow("out of range") << QVariant(70000) << 443;
    QTest::newRow("zero") << QVariant(0) << 443;
}

void TestSettings::endpointPort()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    // Written straight into the store, past setApiPort, so that invalid values can be placed
    // there.
    store->setValue(QStringLiteral("server/apiPort"), stored);
    QCOMPARE(settings->apiPort(), expected);
}

void TestSettings::unwrittenChangeKeepsTheStore_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("cut");

    QTest::newRow("language, writes cut") << "language" << true;
    QTest::newRow("proxy, writes cut") << "proxy" << true;
    QTest::newRow("server, writes cut") << "server" << true;
    QTest::newRow("language, nothing written") << "language" << false;
    QTest::newRow("proxy, nothing written") << "proxy" << false;
}

// Writes that stop past a file size limit, as on a full disk: the change
// fails, and the file and the store keep what they held, also after the
// store's own sync at its end.
void TestSettings::unwrittenChangeKeepsTheStore()
{
    QFETCH(QString, change);
    QFETCH(bool, cut);
    QCOMPARE(settings->setProxy(sampleProxy()), Settings::ProxySave::Saved);
    QVERIFY(settings->setApiHost(QStringLiteral("127.0.0.1")));
    const QByteArray before = readFileBytes(store->fileName());
    {
        // With cut the limit is the current file size, so a longer file is cut off; with 0 nothing
        // can be written at all.
        FileSizeLimit limit(cut ? before.size() : 0);
        QVERIFY(limit.isActive());
        ProxySettings longer = sampleProxy();
        // A longer host name makes the new file bigger than before, so a write that is cut cannot
        // hold it.
        longer.host = QStringLiteral("proxy.in-a-longer-name.example.test");
        if (change == QLatin1String("language"))
            QVERIFY(!settings->setLanguage(QStringLiteral("ru")));
        else if (change == QLatin1String("proxy"))
            QCOMPARE(settings->setProxy(longer), Settings::ProxySave::FileNotWritten);
        else
            QVERIFY(!settings->setApiHost(QStringLiteral("dealer-api.in-a-longer-name.example.test")));
        // The values held in memory must also stay as they were after the failed change.
        QCOMPARE(settings->language(), QStringLiteral("en"));
        QCOMPARE(settings->proxy().host, sampleProxy().host);
        QCOMPARE(settings->apiHost(), QStringLiteral("127.0.0.1"));
        // Lets any sync the store has queued run while the limit still holds; the restart inside
        // this block then makes the destroyed store sync under the limit too.
        QCoreApplication::processEvents();
        restart();
    }
    QCOMPARE(readFileBytes(store->fileName()), before);
    QCOMPARE(settings->language(), QStringLiteral("en"));
    QCOMPARE(settings->proxy().host, sampleProxy().host);
    QCOMPARE(settings->proxy().password, password);
    QCOMPARE(settings->apiHost(), QStringLiteral("127.0.0.1"));
    // Only the store file and the key file are left, so failed writes left no other files behind.
    const QStringList left = QFileInfo(store->fileName()).absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, (QStringList { QFileInfo(store->fileName()).fileName(),
                       QFileInfo(settings->secretKeyFilePath()).fileName() }));
}

// The file rewritten to the same size again and again, faster than the file
// system's clock moves (a store in memory, /dev/shm, where there is one): the
// store reads every change.
void TestSettings::sameSizeChangesInARow()
{
    // /dev/shm where it exists, otherwise the temporary folder.
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
    QTemporaryDir fast(folder + QStringLiteral("/testsettings-XXXXXX"));
    QVERIFY(fast.isValid());
    // A separate INI store on its own path, apart from the native store used by the other tests.
    QSettings fastStore(fast.filePath(QStringLiteral("store.conf")), QSettings::IniFormat);
    Settings fastSettings(&fastStore, nullptr);
    for (int i = 0; i < 20; ++i) {
        // "ru" and "de" are the same length, so each write leaves the file the same size; every
        // read must still see the latest value.
        const QString language = i % 2 ? QStringLiteral("ru") : QStringLiteral("de");
        QVERIFY(fastSettings.setLanguage(language));
        QCOMPARE(fastSettings.language(), language);
    }
}

// A run sets the language it read at its start after another run changed it:
// the file holds the language set last.
void TestSettings::languageHeldBeforeAnotherRun()
{
    QVERIFY(settings->setLanguage(QStringLiteral("en")));
    // Two other running processes, each reading the language "en" when it starts.
    SettingsWriterRun first;
    SettingsWriterRun second;
    QVERIFY(first.start() && second.start());
    // The second process writes "ru" first; the first then sets "en", the value it read at start,
    // which must still be written rather than skipped as unchanged.
    QCOMPARE(second.ask("language ru"), QByteArray("saved"));
    QCOMPARE(first.ask("language en"), QByteArray("saved"));
    QVERIFY(first.finish() && second.finish());
    restart();
    // The file holds "en", the language set last.
    QCOMPARE(settings->language(), QStringLiteral("en"));
}

void TestSettings::anotherRunsChangeRead_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("proxyHost");

    QTest::newRow("language") << QByteArray("language ru") << "ru" << sampleProxy().host;
    // Each row changes one value in the other process; the other value must read as before.
    QTest::newRow("proxy") << QByteArray("proxy other.example") << "en"
                           << "other.example";
}

// Settings read while another run of the program changes the file: every read
// after the change finds it, without a restart.
void TestSettings::anotherRunsChangeRead()
{
    QFETCH(QByteArray, change);
    // Values read before the other process runs, so the reads after the change are not first reads
    // of the file.
    QCOMPARE(settings->setProxy(sampleProxy()), Settings::ProxySave::Saved);
    QCOMPARE(settings->language(), QStringLiteral("en"));
    QCOMPARE(settings->proxy().host, sampleProxy().host);

    SettingsWriterRun other;
    QVERIFY(other.start());
    QCOMPARE(other.ask(change), QByteArray("saved"));
    QVERIFY(other.finish());
    // Read through the same Settings object with no restart, so the change must be picked up from
    // the file.
    QTEST(settings->language(), "language");
    QTEST(settings->proxy().host, "proxyHost");
}

QTEST_GUILESS_MAIN(TestSettings)
#include "testsettings.moc"
