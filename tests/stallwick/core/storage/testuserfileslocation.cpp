/*
 * Checks how user key folders and file names are built from a point title, a login and a user
 * name, and that the writers keep every file inside the keys folder. Transliteration and cleaning
 * are tested on their own first. names() then traces one full path. Later tests write real files
 * and list the whole home folder, to show that nothing lands anywhere else. Every test starts from
 * a home emptied in init(), so those listings can be compared with exact lists. PointUser supplies
 * the stored point and user that writeUserConfig and writeUserQrCode read.
 */
#include "stallwick/core/storage/userfileslocation.h"

#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pathnames.h"
#include "stallwick/core/storage/pointfolder.h"
#include "stallwick/core/storage/transliterator.h"
#include "stallwick/core/storage/userconfig.h"
#include "stallwick/core/storage/userqrcode.h"
#include "testhome.h"

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <QDirIterator>
#include <QTest>

namespace {

// User "Anna" of point 1 titled "x", as the server stored them.
struct PointUser
{
    explicit PointUser(const QString &login)
        : point(1, "x", true, AddressRecord(), PointSerialType::Other, PointType::Pos)
        , user(&point, login, "Anna", true, SignatureType::Pwd)
    { }

    // Declared before user, so it is constructed first and the pointer that user is given already
    // refers to a built point.
    StagePoint point;
    StageUser user;
};

// Every file and folder below root, as paths relative to it.
QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    // Hidden entries are included so that a leftover dot file, such as a temporary file, would
    // also break a comparison.
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // QDirIterator gives no fixed order, and sorting lets the tests compare the result with a
    // literal list.
    entries.sort();
    return entries;
}

}

class TestUserFilesLocation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void transliteration_data();
    void transliteration();
    void cleaning_data();
    void cleaning();
    void names();
    void settingsNameTheFilesOnDisk_data();
    void settingsNameTheFilesOnDisk();
    void loginStaysInsideKeysFolder_data();
    void loginStaysInsideKeysFolder();
    void writersRefuseOutsideKeysFolder_data();
    void writersRefuseOutsideKeysFolder();
    void linkOutOfKeysFolderRefused();

private:
    TestHome home;
};

void TestUserFilesLocation::init()
{
    QVERIFY(home.emptyHome());
}

void TestUserFilesLocation::transliteration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name and surname") << "Иван Петров"
                                      << "Ivan Petrov";
    // A capital that becomes several Latin letters is all upper case when the next letter is a
    // capital, as ЖУК gives ZHUK. Otherwise it is title case, as Жук gives Zhuk and Жx gives Zhx.
    QTest::newRow("capitals") << "ЖУК"
                              << "ZHUK";
    QTest::newRow("capital then small") << "Жук"
                                        << "Zhuk";
    // The hard sign yields nothing, so only Щ remains, still written in capitals because its
    // neighbour is a capital.
    QTest::newRow("capitals with a hard sign") << "ЩЪ"
                                               << "SCH";
    QTest::newRow("capitals of three letters") << "ЩУКА"
                                               << "SCHUKA";
    QTest::newRow("hard sign") << "Объект"
                               << "Obekt";
    QTest::newRow("yo") << "Ёлка"
                        << "Elka";
    // ъ and ь give nothing, ы gives y, and ё gives e just as е and э do.
    QTest::newRow("every small letter") << "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                                        << "abvgdeezhziyklmnoprstufhtschshschyeyuya";
    QTest::newRow("Latin, digits and signs stay") << "Kiosk-7_b.2"
                                                  << "Kiosk-7_b.2";
    QTest::newRow("capital before a Latin letter") << "Жx"
                                                   << "Zhx";
}

void TestUserFilesLocation::transliteration()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(Transliterator().transliterate(text), expected);
}

void TestUserFilesLocation::cleaning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // cleanName transliterates first and then puts one underscore for each character it does not
    // keep, so the blank here becomes the only underscore.
    QTest::newRow("Cyrillic with a blank") << "Иван Петров"
                                           << "Ivan_Petrov";
    QTest::newRow("slash, colon and blank") << "a/b: c"
                                            << "a_b__c";
    // Eleven characters each become one underscore: backslash, slash, colon, asterisk, question
    // mark, double quote, less, greater, bar, apostrophe and blank.
    QTest::newRow("every replaced character") << "\\/:*?\"<>|' "
                                              << "___________";
    QTest::newRow("full stop and comma stay") << "Shop No.1, Main"
                                              << "Shop_No.1,_Main";
    // Dots are kept and only the slash is replaced, so the result is a single folder name and not
    // a path.
    QTest::newRow("parent folder") << "../.."
                                   << ".._..";
    // The emoji is two UTF-16 units and becomes two underscores, one for each unit.
    QTest::newRow("emoji, a surrogate pair") << "Тестов Тест 😀"
                                             << "Testov_Test__";
    // Accented Latin letters are not transliterated: é and ü each become one underscore.
    QTest::newRow("Latin with accents") << "José Gülnara"
                                        << "Jos__G_lnara";
    QTest::newRow("accent as a combining mark") << QString::fromUtf8("Jose\u0301")
                                                << "Jose_";
    QTest::newRow("CJK") << "王小明"
                         << "___";
    QTest::newRow("lone surrogate") << QString(QChar(0xd83d)) + "x"
                                    << "_x";
    // Ґ and Ї pass through unchanged, while the Russian letters around them are transliterated.
    QTest::newRow("other Cyrillic letters of the code page") << "Ґанна Їжак"
                                                             << "Ґanna_Їzhak";
    QTest::newRow("tab and new lines") << "Anna\tLi\r\nKiosk"
                                       << "Anna_Li__Kiosk";
    // The explicit length keeps the NUL inside the string. NUL, escape and DEL each become one
    // underscore.
    QTest::newRow("NUL, escape and DEL") << QString::fromLatin1("a\0b\x1b" "c\x7f", 6)
                                         << "a_b_c_";
    QTest::newRow("C1 controls") << QString::fromUtf8("a\u0085b\u0098c\u009f")
                                 << "a_b_c_";
}

void TestUserFilesLocation::cleaning()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QCOMPARE(cleanName(name), expected);
}

// Traces the layout keys/p<point id>_<cleaned title>/u<login>_<cleaned name>. Every file name
// starts with that base name, except settings.ini.
void TestUserFilesLocation::names()
{
    const DataFolder dataFolder;
    const QString data = dataFolder.absolutePath();
    const PointFolder pointFolder(dataFolder, 105, QStringLiteral("Кафе Рябина"));
    const UserFilesLocation location(pointFolder, QStringLiteral("op7"), QStringLiteral("Анна Ли"));
    const QString folder = data + "/keys/p105_Kafe_Ryabina/uop7_Anna_Li";

    QCOMPARE(pointFolder.absolutePath(), data + "/keys/p105_Kafe_Ryabina");
    QCOMPARE(location.absolutePath(), folder);
    QCOMPARE(location.baseName(), QStringLiteral("uop7_Anna_Li"));
    QCOMPARE(location.privateKeyFilePath(), folder + "/uop7_Anna_Li.private.key");
    QCOMPARE(location.publicKeyFilePath(), folder + "/uop7_Anna_Li.public.key");
    QCOMPARE(location.privatePemFilePath(), folder + "/uop7_Anna_Li.private.pem");
    QCOMPARE(location.publicPemFilePath(), folder + "/uop7_Anna_Li.public.pem");
    QCOMPARE(location.qrCodeFilePath(), folder + "/uop7_Anna_Li_QR.png");
    QCOMPARE(location.configFilePath(), folder + "/settings.ini");
    QCOMPARE(location.privateKeyFileName(), QStringLiteral("uop7_Anna_Li.private.key"));
    QCOMPARE(location.publicKeyFileName(), QStringLiteral("uop7_Anna_Li.public.key"));
    QCOMPARE(location.privatePemFileName(), QStringLiteral("uop7_Anna_Li.private.pem"));
    QCOMPARE(location.publicPemFileName(), QStringLiteral("uop7_Anna_Li.public.pem"));
    QCOMPARE(location.qrCodeFileName(), QStringLiteral("uop7_Anna_Li_QR.png"));
    QCOMPARE(location.configFileName(), QStringLiteral("settings.ini"));

    // The login keeps its Cyrillic letters, which are not transliterated as the name's are. An
    // empty name still leaves the separating underscore.
    const UserFilesLocation cyrillic(pointFolder, QStringLiteral("Оператор"), QString());
    QCOMPARE(cyrillic.baseName(), QStringLiteral("uОператор_"));
}

void TestUserFilesLocation::settingsNameTheFilesOnDisk_data()
{
    // Each row mixes characters inside and outside Windows-1251. The names that settings.ini holds
    // must still come back as the exact bytes of the files on disk.
    QTest::addColumn<QString>("pointTitle");
    QTest::addColumn<QString>("userName");

    QTest::newRow("Cyrillic and an emoji") << "Кафе Рябина"
                                           << "Тестов Тест 😀";
    QTest::newRow("Latin with accents") << "Café Ümit"
                                        << "José Gülnara";
    QTest::newRow("CJK") << "北京店"
                         << "王小明";
    QTest::newRow("emoji only") << "😀"
                                << "👍🏽";
    QTest::newRow("other Cyrillic letters of the code page") << "Київ"
                                                             << "Ґанна Їжак";
    QTest::newRow("tab and new line") << "Kiosk\t7"
                                      << "Anna\nLi";
    // The row name marks U+0098 as missing from the code page. It appears in both the title and
    // the name, so it reaches both folder levels.
    QTest::newRow("a C1 control the code page lacks") << QString::fromUtf8("Kiosk\u0098")
                                                      << QString::fromUtf8("Anna\u0098Li");
}

// The key files of a user as the user road writes them, and "settings.ini"
// decoded from Windows-1251 by iconv: every key file it names is on disk
// under that name, byte for byte.
void TestUserFilesLocation::settingsNameTheFilesOnDisk()
{
    QFETCH(QString, pointTitle);
    QFETCH(QString, userName);

    const UserFilesLocation location(
        PointFolder(DataFolder(), 1, pointTitle), QStringLiteral("op7"), userName);
    QVERIFY(location.createFolder());
    KeyManager keys;
    keys.generate(0);
    // Both key pairs are saved under the location's own file paths, so the folder holds the files
    // the config will name.
    QVERIFY(keys.saveKeys(location.privateKeyFilePath(), location.publicKeyFilePath(), 0));
    QVERIFY(keys.saveKeys(location.privatePemFilePath(), location.publicPemFilePath(), 1));
    keys.commit();
    PointUser pointUser(QStringLiteral("op7"));
    QVERIFY(writeUserConfig(&pointUser.user, location.publicKeyFileName(),
        location.privateKeyFileName(), location.configFilePath()));

    // A zero exit code means iconv converted the whole file from Windows-1251 to UTF-8.
    const PeerResult decoded = runPeer(QStringLiteral("iconv"),
        { "-f", "WINDOWS-1251", "-t", "UTF-8", location.configFilePath() });
    QCOMPARE(decoded.exitCode, 0);
    QList<QByteArray> onDisk;
    // encodeName gives each disk name as bytes, so it can be compared directly with the UTF-8
    // lines from iconv.
    for (const QString &name : location.entryList(QDir::Files))
        onDisk.append(QFile::encodeName(name));
    int named = 0;
    for (const QByteArray &line : decoded.output.split('\n')) {
        if (!line.startsWith("keyPrivate=") && !line.startsWith("keyPublic="))
            continue;
        // The value is everything after the first '=', so a name that itself holds '=' is still
        // compared whole.
        const QByteArray name = line.mid(line.indexOf('=') + 1);
        QVERIFY2(onDisk.contains(name), name.constData());
        ++named;
    }
    // Exactly two lines are expected, one keyPrivate and one keyPublic, and each must name a file
    // found in the folder.
    QCOMPARE(named, 2);
}

void TestUserFilesLocation::loginStaysInsideKeysFolder_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("baseName");

    // Slashes, backslashes and the new line each become one underscore while dots stay. Each login
    // therefore ends up as one folder name under p1_x, for example "../../x" gives u.._.._x_Anna.
    QTest::newRow("parent folders") << "../../x"
                                    << "u.._.._x_Anna";
    QTest::newRow("slash") << "a/b"
                           << "ua_b_Anna";
    QTest::newRow("dot dot") << ".."
                             << "u.._Anna";
    QTest::newRow("backslash") << "..\\..\\x"
                               << "u.._.._x_Anna";
    QTest::newRow("new line") << "op\n7"
                              << "uop_7_Anna";
}

void TestUserFilesLocation::loginStaysInsideKeysFolder()
{
    QFETCH(QString, login);
    QFETCH(QString, baseName);

    const DataFolder dataFolder;
    const UserFilesLocation location(
        PointFolder(dataFolder, 1, QStringLiteral("x")), login, QStringLiteral("Anna"));
    QCOMPARE(location.baseName(), baseName);
    QVERIFY(location.createFolder());
    // The user folder is created so that only its owner can use it.
    QCOMPARE(modeOf(location.absolutePath()), ownerOnlyFolder());

    PointUser pointUser(login);
    IStageUser *user = &pointUser.user;
    QVERIFY(writeUserConfig(user, location.publicKeyFileName(), location.privateKeyFileName(),
        location.configFilePath()));
    QVERIFY(writeUserQrCode(user, QByteArray(16, 'k'), location.qrCodeFilePath()));

    // The listing from home shows the whole chain and nothing else. No folder climbed upwards, and
    // only settings.ini and the QR image were written.
    const QString expectedFolder = "keys/p1_x/" + baseName;
    QCOMPARE(entriesBelow(home.homePath()),
        QStringList({ "Stallwick", "Stallwick/keys", "Stallwick/keys/p1_x",
            "Stallwick/" + expectedFolder, "Stallwick/" + expectedFolder + "/settings.ini",
            "Stallwick/" + expectedFolder + "/" + baseName + "_QR.png" }));
}

void TestUserFilesLocation::writersRefuseOutsideKeysFolder_data()
{
    QTest::addColumn<QString>("login");

    QTest::newRow("parent folders") << "../../x";
    QTest::newRow("slash") << "a/../../../b";
    QTest::newRow("dot dot") << "..";
}

// A path built from a login without cleaning is refused before anything is
// created.
void TestUserFilesLocation::writersRefuseOutsideKeysFolder()
{
    QFETCH(QString, login);

    const DataFolder dataFolder;
    QVERIFY(dataFolder.mkpath(QStringLiteral("keys")));
    // Each row resolves to the home folder. For "a/../../../b", keys/a/.. is keys, two more ..
    // reach home, and b/.. returns there, which is outside keys.
    const QString folder = dataFolder.keysFolderPath() + "/" + login + "/..";

    PointUser pointUser(login);
    IStageUser *user = &pointUser.user;
    // This path also needs a new sub folder, and that folder must not be created either.
    QVERIFY(!writeUserConfig(user, "u.public.key", "u.private.key", folder + "/sub/settings.ini"));
    QVERIFY(!writeUserQrCode(user, QByteArray(16, 'k'), folder + "/u_QR.png"));
    // Only the keys folder made above may remain.
    QCOMPARE(entriesBelow(home.homePath()), QStringList({ "Stallwick", "Stallwick/keys" }));
}

void TestUserFilesLocation::linkOutOfKeysFolderRefused()
{
    const DataFolder dataFolder;
    QVERIFY(dataFolder.mkpath(QStringLiteral("keys")));
    QVERIFY(QDir(home.homePath()).mkdir(QStringLiteral("elsewhere")));
    // p1_x is a link to a folder beside the data folder, so the point folder resolves outside
    // keys.
    QVERIFY(QFile::link(home.homePath() + "/elsewhere", dataFolder.keysFolderPath() + "/p1_x"));

    const UserFilesLocation location(PointFolder(dataFolder, 1, QStringLiteral("x")),
        QStringLiteral("op7"), QStringLiteral("Anna"));
    QVERIFY(!location.createFolder());
    PointUser pointUser("op7");
    IStageUser *user = &pointUser.user;
    QVERIFY(!writeUserConfig(user, location.publicKeyFileName(), location.privateKeyFileName(),
        location.configFilePath()));
    QVERIFY(!writeUserQrCode(user, QByteArray(16, 'k'), location.qrCodeFilePath()));
    // createFolder and both writers refused the link and did not write through it, so the link
    // target stays empty.
    QVERIFY(QDir(home.homePath() + "/elsewhere").isEmpty());
}

QTEST_GUILESS_MAIN(TestUserFilesLocation)
#include "testuserfileslocation.moc"
