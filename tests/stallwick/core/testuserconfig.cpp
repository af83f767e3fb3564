/*
 * Tests writeUserConfig on a UserConfig value, together with the address joiner and the type-name
 * tables. sampleConfig gives one point and one user. fileContent reads the written settings.ini
 * back through Windows-1251 and compares it whole. existingKeysStay writes over a prepared file,
 * and unwritableReported blocks the path with a file or a folder. init empties the home before
 * each test, and configPath is the file that every writing test uses.
 */
#include "stallwick/core/userconfig.h"

#include "stallwick/core/datafolder.h"
#include "stallwick/core/typenames.h"
#include "testhome.h"

#include <QTest>
#include <QTextCodec>

namespace {

UserConfig sampleConfig()
{
    UserConfig config;
    config.pointId = 105;
    config.pointTitle = QStringLiteral("Кафе Рябина");
    // Point type 7 is written as type=Cashin, and signature type 3 as authType=rsa_sha512.
    config.pointType = 7;
    config.address
        = userConfigAddress(QStringLiteral("Тверь"), QStringLiteral("Ленина"), QStringLiteral("5"));
    config.userName = QStringLiteral("Анна Ли");
    config.signatureType = 3;
    config.login = QStringLiteral("op7");
    config.password = QStringLiteral("Секрет 1");
    return config;
}

}

class TestUserConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileContent();
    void existingKeysStay();
    void address_data();
    void address();
    void typeNames_data();
    void typeNames();
    void unwritableReported_data();
    void unwritableReported();

private:
    QString configPath() const;

    TestHome home;
};

void TestUserConfig::init()
{
    QVERIFY(home.emptyHome());
}

QString TestUserConfig::configPath() const
{
    return DataFolder().keysFolderPath() + "/p105_Kafe_Ryabina/uop7_Anna_Li/settings.ini";
}

void TestUserConfig::fileContent()
{
    QVERIFY(writeUserConfig(
        sampleConfig(), "uop7_Anna_Li.public.key", "uop7_Anna_Li.private.key", configPath()));

    const QByteArray raw = readFileBytes(configPath());
    // A fixed byte sequence is checked before any decoding, so the encoding itself is tested and
    // not just the decoded text.
    QVERIFY(raw.contains(QByteArray("\xca\xe0\xf4\xe5 \xd0\xff\xe1\xe8\xed\xe0")));
    const QString text = QTextCodec::codecForName("Windows-1251")->toUnicode(raw);
    // Keys are sorted within each group, and the address, which holds commas, is written in
    // quotes.
    const QString expected = QStringLiteral("[point]\n"
                                            "address=\"Тверь,Ленина,5\"\n"
                                            "id=105\n"
                                            "name=Кафе Рябина\n"
                                            "type=Cashin\n"
                                            "\n"
                                            "[user]\n"
                                            "authType=rsa_sha512\n"
                                            "keyPrivate=uop7_Anna_Li.private.key\n"
                                            "keyPublic=uop7_Anna_Li.public.key\n"
                                            "login=op7\n"
                                            "name=Анна Ли\n"
                                            "password=Секрет 1\n");
    QCOMPARE(text, expected);
    QCOMPARE(modeOf(configPath()), ownerOnly());
    QCOMPARE(modeOf(QFileInfo(configPath()).absolutePath()), ownerOnlyFolder());
}

void TestUserConfig::existingKeysStay()
{
    QVERIFY(QDir().mkpath(QFileInfo(configPath()).absolutePath()));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The prepared file holds a key the writer does not set, plus a whole group the writer does
    // not use.
    file.write("[point]\nid=1\nserial=A1\n\n[other]\nkey=value\n");
    file.close();

    QVERIFY(writeUserConfig(sampleConfig(), "p.key", "s.key", configPath()));
    const QByteArray raw = readFileBytes(configPath());
    // The unrelated key and group survive, while id is overwritten from 1 to 105.
    QVERIFY(raw.contains("serial=A1\n"));
    QVERIFY(raw.contains("[other]\nkey=value\n"));
    QVERIFY(raw.contains("id=105\n"));
    // The file ends up readable only by its owner, even though QFile created it above with its
    // default mode.
    QCOMPARE(modeOf(configPath()), ownerOnly());
}

void TestUserConfig::address_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all three") << "Тверь"
                               << "Ленина"
                               << "5"
                               << "Тверь,Ленина,5";
    // Empty parts are skipped, leaving no doubled or trailing commas. When all three parts are
    // empty, the result is an empty string.
    QTest::newRow("no street") << "Тверь"
                               << ""
                               << "5"
                               << "Тверь,5";
    QTest::newRow("house only") << ""
                                << ""
                                << "5a"
                                << "5a";
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "";
}

void TestUserConfig::address()
{
    QFETCH(QString, locality);
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, expected);

    QCOMPARE(userConfigAddress(locality, street, house), expected);
}

void TestUserConfig::typeNames_data()
{
    QTest::addColumn<int>("pointType");
    QTest::addColumn<QString>("pointName");
    QTest::addColumn<int>("signatureType");
    QTest::addColumn<QString>("signatureName");

    // Names are taken exactly as the tables hold them, "Unknow" included.
    QTest::newRow("none") << 0 << "Other" << 0 << "none";
    QTest::newRow("unknown") << 1 << "Unknow" << 1 << "unknow";
    QTest::newRow("client and capi") << 2 << "Fen client" << 2 << "capi";
    QTest::newRow("mobile and md5") << 3 << "Java mobile" << 4 << "md5";
    QTest::newRow("pay pad and sha512") << 9 << "Pay pad android" << 5 << "sha512";
    QTest::newRow("gate and password") << 11 << "Gate internet cashin" << 6 << "pwd";
    // Point types 14 and 18 share one name, and signature type 3 sits between capi and md5.
    QTest::newRow("virtual client") << 14 << "Virtual client" << 3 << "rsa_sha512";
    QTest::newRow("web seller") << 17 << "Web seller" << 6 << "pwd";
    QTest::newRow("virtual client again") << 18 << "Virtual client" << 6 << "pwd";
    // Values past the end of either table, and negative values, give an empty name.
    QTest::newRow("past the tables") << 19 << "" << 7 << "";
    QTest::newRow("negative") << -1 << "" << -1 << "";
}

void TestUserConfig::typeNames()
{
    QFETCH(int, pointType);
    QFETCH(QString, pointName);
    QFETCH(int, signatureType);
    QFETCH(QString, signatureName);

    QCOMPARE(pointTypeName(pointType), pointName);
    QCOMPARE(signatureTypeName(signatureType), signatureName);
}

void TestUserConfig::unwritableReported_data()
{
    QTest::addColumn<QString>("blockingFile");
    QTest::addColumn<QString>("blockingFolder");

    // A file where the point folder should be stops that folder from being made. A folder named
    // settings.ini stops the file from being written.
    QTest::newRow("point folder is a file") << "p105_Kafe_Ryabina"
                                            << "";
    QTest::newRow("settings file is a folder") << ""
                                               << "p105_Kafe_Ryabina/uop7_Anna_Li/settings.ini";
}

void TestUserConfig::unwritableReported()
{
    QFETCH(QString, blockingFile);
    QFETCH(QString, blockingFolder);

    const QDir keys(DataFolder().keysFolderPath());
    // With no blocking folder, mkpath(".") just makes the keys folder itself.
    QVERIFY(keys.mkpath(blockingFolder.isEmpty() ? "." : blockingFolder));
    if (!blockingFile.isEmpty()) {
        QFile blocker(keys.absoluteFilePath(blockingFile));
        // Opening for writing creates the empty blocking file, which is closed when the block
        // ends.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    QVERIFY(!writeUserConfig(sampleConfig(), "p.key", "s.key", configPath()));
    // After the refusal, no regular file may be left at the target path.
    QVERIFY(!QFileInfo(configPath()).isFile());
}

QTEST_GUILESS_MAIN(TestUserConfig)
#include "testuserconfig.moc"
