#include "stallwick/core/storage/userconfig.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/typenames.h"
#include "testhome.h"

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <QTest>
#include <QTextCodec>

namespace {

// A point and one of its users with the values the server stored.
struct SampleUser
{
    SampleUser()
        : point(105, QStringLiteral("Кафе Рябина"), true,
            { "6900000100000", "Тверская", "Тверь", "Ленина", "5", "1" }, PointSerialType::Unset,
            PointType::Cashin)
        , user(&point, QStringLiteral("op7"), QStringLiteral("Анна Ли"), true,
              SignatureType::RsaSha512)
    {
        user.password()->setValue(QStringLiteral("Секрет 1"));
    }

    StagePoint point;
    StageUser user;
};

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
    void userWithoutPointRefused();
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
    SampleUser sample;
    sample.user.name()->setNewValue(QStringLiteral("Edited, not stored"));
    QVERIFY(writeUserConfig(
        &sample.user, "uop7_Anna_Li.public.key", "uop7_Anna_Li.private.key", configPath()));

    const QByteArray raw = readFileBytes(configPath());
    QVERIFY(raw.contains(QByteArray("\xca\xe0\xf4\xe5 \xd0\xff\xe1\xe8\xed\xe0")));
    const QString text = QTextCodec::codecForName("Windows-1251")->toUnicode(raw);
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
    file.write("[point]\nid=1\nserial=A1\n\n[other]\nkey=value\n");
    file.close();

    SampleUser sample;
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    const QByteArray raw = readFileBytes(configPath());
    QVERIFY(raw.contains("serial=A1\n"));
    QVERIFY(raw.contains("[other]\nkey=value\n"));
    QVERIFY(raw.contains("id=105\n"));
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

    AddressRecord address;
    address.localityCode = QStringLiteral("6900000100000");
    address.region = QStringLiteral("Тверская");
    address.locality = locality;
    address.street = street;
    address.house = house;
    address.locationTypeId = QStringLiteral("1");
    QCOMPARE(userConfigAddress(address), expected);
}

void TestUserConfig::typeNames_data()
{
    QTest::addColumn<int>("pointType");
    QTest::addColumn<QString>("pointName");
    QTest::addColumn<int>("signatureType");
    QTest::addColumn<QString>("signatureName");

    QTest::newRow("no kind") << 0 << "Other" << int(SignatureType::None) << "none";
    QTest::newRow("unknown") << int(PointType::Unknow) << "Unknow" << int(SignatureType::Unknow)
                             << "unknow";
    QTest::newRow("client and capi")
        << int(PointType::FenClient) << "Fen client" << int(SignatureType::Capi) << "capi";
    QTest::newRow("mobile and md5")
        << int(PointType::JavaMobile) << "Java mobile" << int(SignatureType::Md5) << "md5";
    QTest::newRow("pay pad and sha512") << int(PointType::PayPadAndroid) << "Pay pad android"
                                        << int(SignatureType::Sha512) << "sha512";
    QTest::newRow("gate and password")
        << int(PointType::GateInternetCashin) << "Gate internet cashin" << int(SignatureType::Pwd)
        << "pwd";
    QTest::newRow("virtual client") << int(PointType::VirtualClient) << "Virtual client"
                                    << int(SignatureType::RsaSha512) << "rsa_sha512";
    QTest::newRow("web seller") << int(PointType::WebSeller) << "Web seller"
                                << int(SignatureType::Pwd) << "pwd";
    QTest::newRow("virtual client again")
        << int(PointType::VirtualClientV2) << "Virtual client" << int(SignatureType::Pwd) << "pwd";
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

void TestUserConfig::userWithoutPointRefused()
{
    StageUser user(
        nullptr, QStringLiteral("op7"), QStringLiteral("Анна Ли"), true, SignatureType::Pwd);
    QVERIFY(!writeUserConfig(&user, "p.key", "s.key", configPath()));
    QVERIFY(!writeUserConfig(nullptr, "p.key", "s.key", configPath()));
    QVERIFY(!QFileInfo::exists(configPath()));
}

void TestUserConfig::unwritableReported_data()
{
    QTest::addColumn<QString>("blockingFile");
    QTest::addColumn<QString>("blockingFolder");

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
    QVERIFY(keys.mkpath(blockingFolder.isEmpty() ? "." : blockingFolder));
    if (!blockingFile.isEmpty()) {
        QFile blocker(keys.absoluteFilePath(blockingFile));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    SampleUser sample;
    QVERIFY(!writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    QVERIFY(!QFileInfo(configPath()).isFile());
}

QTEST_GUILESS_MAIN(TestUserConfig)
#include "testuserconfig.moc"
