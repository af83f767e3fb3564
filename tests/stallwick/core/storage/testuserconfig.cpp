/*
 * Tests writeUserConfig, which writes a user's settings.ini in Windows-1251 under the keys folder,
 * along with the helpers that build its address and type names. Each test starts from an emptied
 * home, fills a SampleUser, writes to the fixed configPath and reads the raw bytes back. The tests
 * check the exact text, the owner-only modes of the file and its folder, that keys already in the
 * file are kept, and how characters outside the code page and control characters come out. A
 * FileSizeLimit stands in for a full disk, and a file or folder placed in the way makes the path
 * unwritable; a failed write must leave whatever was there before.
 */
#include "stallwick/core/storage/userconfig.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/typenames.h"
#include "filesizelimit.h"
#include "sampleuser.h"
#include "testhome.h"

#include "platform/data/stageuser.h"

#include <QTest>
#include <QTextCodec>

class TestUserConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test so that every write starts with no keys folder and no file from an
    // earlier test.
    void init();
    void fileContent();
    void existingKeysStay();
    void charactersOutsideTheCodePage();
    void controlCharactersReplaced_data();
    void controlCharactersReplaced();
    void cutWriteKeepsTheFileBefore_data();
    void cutWriteKeepsTheFileBefore();
    void address_data();
    void address();
    void typeNames_data();
    void typeNames();
    void userWithoutPointRefused();
    void unwritableReported_data();
    void unwritableReported();

private:
    // The point folder and the user folder in this path are the ones writeUserConfig is expected
    // to use for the sample user, so the tests read back exactly the file it wrote.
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
    // Only a new, unstored value is set, and the expected text still has the sample's stored name,
    // so the writer must take the stored value.
    sample.user.name()->setNewValue(QStringLiteral("Edited, not stored"));
    QVERIFY(writeUserConfig(
        &sample.user, "uop7_Anna_Li.public.key", "uop7_Anna_Li.private.key", configPath()));

    const QByteArray raw = readFileBytes(configPath());
    // These raw bytes are checked before any decoding, so the match is against what is actually on
    // disk.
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
    // The whole text must match, so this also fixes the key order within each group and the blank
    // line between groups.
    QCOMPARE(text, expected);
    QCOMPARE(modeOf(configPath()), ownerOnly());
    // The folder the write created must be owner-only as well as the file itself.
    QCOMPARE(modeOf(QFileInfo(configPath()).absolutePath()), ownerOnlyFolder());
}

void TestUserConfig::existingKeysStay()
{
    QVERIFY(QDir().mkpath(QFileInfo(configPath()).absolutePath()));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written before any user config exists and holds a key the writer never sets
    // (serial), a whole foreign group and a non-ASCII value.
    file.write("[point]\nid=1\nserial=A1\n\n[other]\nkey=value\nnote=\xcf\xf0\xe8\xe2\xe5\xf2\n");
    file.close();

    SampleUser sample;
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    const QByteArray raw = readFileBytes(configPath());
    QVERIFY(raw.contains("serial=A1\n"));
    // The foreign group must come back byte for byte, which means the merge re-encodes that value
    // unchanged.
    QVERIFY(raw.contains("[other]\nkey=value\nnote=\xcf\xf0\xe8\xe2\xe5\xf2\n"));
    // The id the file already held (1) is overwritten with the sample point's 105.
    QVERIFY(raw.contains("id=105\n"));
    QCOMPARE(modeOf(configPath()), ownerOnly());
}

// Characters that Windows-1251 lacks become "?" in the file, which is still
// written: the file holds what the code page can hold.
void TestUserConfig::charactersOutsideTheCodePage()
{
    SampleUser sample;
    sample.user.login()->setValue(QStringLiteral("José😀"));
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    QVERIFY(readFileBytes(configPath()).contains("login=Jos??\n"));
}

void TestUserConfig::controlCharactersReplaced_data()
{
    QTest::addColumn<QString>("control");

    QTest::newRow("tab") << QStringLiteral("\t");
    QTest::newRow("new line") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("escape") << QStringLiteral("\x1b");
    QTest::newRow("DEL") << QStringLiteral("\x7f");
    // This code point has no byte in Windows-1251 and so would otherwise come out as "?", unlike
    // the next row, which does map.
    QTest::newRow("C1 that Windows-1251 lacks") << QStringLiteral("\u0098");
    QTest::newRow("C1 next line") << QStringLiteral("\u0085");
}

// Values from the server with a control character in the point's title, address
// and the user's name: "settings.ini" decodes from Windows-1251 with iconv,
// and each control character reads as "_", as in the file names.
void TestUserConfig::controlCharactersReplaced()
{
    QFETCH(QString, control);
    SampleUser sample;
    sample.point.title()->setValue(QStringLiteral("Кафе") + control + QStringLiteral("Рябина"));
    // The control character goes into the locality, so only that part of the address gets the
    // underscore.
    sample.point.address()->setValue(
        { "6900000100000", "Тверская", "Тверь" + control, "Ленина", "5", "1" });
    sample.user.name()->setValue(QStringLiteral("Анна") + control + QStringLiteral("Ли"));
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", configPath()));

    // iconv decodes the file independently of Qt, so an exit code of 0 shows that the whole file
    // is valid Windows-1251.
    const PeerResult decoded = runPeer(
        QStringLiteral("iconv"), { "-f", "WINDOWS-1251", "-t", "UTF-8", configPath() });
    QCOMPARE(decoded.exitCode, 0);
    const QString text = QString::fromUtf8(decoded.output);
    QVERIFY2(text.contains(QStringLiteral("\nname=Кафе_Рябина\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\naddress=\"Тверь_,Ленина,5\"\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nname=Анна_Ли\n")), qPrintable(text));
    // The password holds a space, which is not a control character and must stay as it is.
    QVERIFY2(text.contains(QStringLiteral("\npassword=Секрет 1\n")), qPrintable(text));
}

void TestUserConfig::cutWriteKeepsTheFileBefore_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("limit");

    // 160 bytes is less than the full file, so the write stops partway; a limit of 0 lets no byte
    // through at all.
    QTest::newRow("no file before, writes cut") << QByteArray() << 160;
    QTest::newRow("a file before, writes cut") << QByteArray("[point]\nid=1\nserial=A1\n") << 160;
    QTest::newRow("a file before, nothing written") << QByteArray("[point]\nid=1\nserial=A1\n") << 0;
}

// Writes that stop past a file size limit, as on a full disk: the file before
// stays as it was, or there is still none, and nothing is left beside it.
void TestUserConfig::cutWriteKeepsTheFileBefore()
{
    QFETCH(QByteArray, before);
    QFETCH(int, limit);
    const QDir folder = QFileInfo(configPath()).absoluteDir();
    QVERIFY(QDir().mkpath(folder.path()));
    if (!before.isEmpty()) {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }

    SampleUser sample;
    bool written = true;
    {
        FileSizeLimit sizeLimit(limit);
        QVERIFY(sizeLimit.isActive());
        written = writeUserConfig(&sample.user, "p.key", "s.key", configPath());
    }
    QVERIFY(!written);
    // With no file before, a failed write must not leave an empty or partial settings.ini behind.
    QCOMPARE(QFileInfo::exists(configPath()), !before.isEmpty());
    QCOMPARE(readFileBytes(configPath()), before);
    const QStringList left = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Any draft or temporary file made during the failed write must be gone, so the folder holds
    // only the earlier file, or nothing.
    QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList { "settings.ini" });

    // Once the limit is gone the same write succeeds, which shows the failure came only from the
    // limit.
    QVERIFY(writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    QVERIFY(readFileBytes(configPath()).endsWith("keyPublic=p.key\nlogin=op7\nname=\xc0\xed\xed\xe0 \xcb\xe8\n"
                                                 "password=\xd1\xe5\xea\xf0\xe5\xf2 1\n"));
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
    // userConfigAddress joins locality, street and house with commas and skips the empty parts, so
    // a missing street gives "Тверь,5"; the region and the locality code never appear.
    QTest::newRow("no street") << "Тверь"
                               << ""
                               << "5"
                               << "Тверь,5";
    QTest::newRow("house only") << ""
                                << ""
                                << "5a"
                                << "5a";
    // With all three parts empty the result is empty, not a string of stray commas.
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

    // A point type of 0 is named "Other", while signature type None gets the lowercase "none".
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
    // Two different point types share the same name, so names cannot be turned back into types.
    QTest::newRow("virtual client again")
        << int(PointType::VirtualClientV2) << "Virtual client" << int(SignatureType::Pwd) << "pwd";
    // Values past the end of either table, or negative ones, give an empty name instead of
    // failing.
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
    // The user is built with a null point, so there is no point data to write and the call is
    // refused.
    StageUser user(
        nullptr, QStringLiteral("op7"), QStringLiteral("Анна Ли"), true, SignatureType::Pwd);
    QVERIFY(!writeUserConfig(&user, "p.key", "s.key", configPath()));
    QVERIFY(!writeUserConfig(nullptr, "p.key", "s.key", configPath()));
    // Neither refusal may create the file or leave a partial one.
    QVERIFY(!QFileInfo::exists(configPath()));
}

void TestUserConfig::unwritableReported_data()
{
    QTest::addColumn<QString>("blockingFile");
    QTest::addColumn<QString>("blockingFolder");

    // A plain file where the point folder belongs makes creating the folder path fail.
    QTest::newRow("point folder is a file") << "p105_Kafe_Ryabina"
                                            << "";
    // A folder at the settings file's own path lets the folders exist, but the file itself cannot
    // be written.
    QTest::newRow("settings file is a folder") << ""
                                               << "p105_Kafe_Ryabina/uop7_Anna_Li/settings.ini";
}

void TestUserConfig::unwritableReported()
{
    QFETCH(QString, blockingFile);
    QFETCH(QString, blockingFolder);

    const QDir keys(DataFolder().keysFolderPath());
    // In the blocking-file case this creates only the keys folder itself, so the blocker sits
    // directly inside it.
    QVERIFY(keys.mkpath(blockingFolder.isEmpty() ? "." : blockingFolder));
    if (!blockingFile.isEmpty()) {
        QFile blocker(keys.absoluteFilePath(blockingFile));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    SampleUser sample;
    QVERIFY(!writeUserConfig(&sample.user, "p.key", "s.key", configPath()));
    // isFile, rather than exists, is used because in the second case a folder stands at this path.
    QVERIFY(!QFileInfo(configPath()).isFile());
}

QTEST_GUILESS_MAIN(TestUserConfig)
#include "testuserconfig.moc"
