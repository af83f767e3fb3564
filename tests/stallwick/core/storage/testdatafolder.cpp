/*
 * Checks where DataFolder puts the program's data under the user's home, and how it turns a login
 * into the base path of an agent's key files. init empties the test home before every row, so each
 * row makes the folders it needs: location rows make Documents or My Documents, and
 * agentKeyBasePath rows may make a keys folder.
 */
#include "stallwick/core/storage/datafolder.h"

#include "stallwick/core/storage/ownerfiles.h"
#include "testhome.h"

#include <QTest>

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void location_data();
    void location();
    void agentKeyBasePath_data();
    void agentKeyBasePath();

private:
    TestHome home;
};

void TestDataFolder::init()
{
    QVERIFY(home.emptyHome());
}

// Documents is taken before My Documents when both exist, and the bare home is used when neither
// does.
void TestDataFolder::location_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");

    QTest::newRow("home only") << QStringList() << "/Stallwick";
    QTest::newRow("Documents") << QStringList { "Documents" } << "/Documents/Stallwick";
    QTest::newRow("My Documents") << QStringList { "My Documents" } << "/My Documents/Stallwick";
    QTest::newRow("both: Documents first")
        << QStringList { "My Documents", "Documents" } << "/Documents/Stallwick";
}

void TestDataFolder::location()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);

    for (const QString &folder : folders)
        QVERIFY(QDir(home.homePath()).mkdir(folder));

    const DataFolder dataFolder;
    QCOMPARE(dataFolder.absolutePath(), home.homePath() + expected);
    // Working out the paths must not create the folder itself.
    QVERIFY(!dataFolder.exists());
    QCOMPARE(dataFolder.logFilePath(), home.homePath() + expected + "/log.txt");
    QCOMPARE(dataFolder.pinsFilePath(), home.homePath() + expected + "/StallwickPINS.txt");
    QCOMPARE(dataFolder.keysFolderPath(), home.homePath() + expected + "/keys");
}

// Slashes, backslashes and control characters each become an underscore, while dots and Cyrillic
// letters are kept, so ".." alone gives the file name agent_... The base lies in keys only when
// that folder exists.
void TestDataFolder::agentKeyBasePath_data()
{
    QTest::addColumn<bool>("keysFolder");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("expected");

    QTest::newRow("keys folder") << true << "Oper1"
                                 << "/keys/agent_Oper1";
    QTest::newRow("no keys folder") << false << "oper1"
                                    << "/agent_oper1";
    QTest::newRow("Cyrillic stays") << true << "Оператор"
                                    << "/keys/agent_Оператор";
    QTest::newRow("parent folders") << true << "../../x"
                                    << "/keys/agent_.._.._x";
    QTest::newRow("slash") << true << "a/b"
                           << "/keys/agent_a_b";
    QTest::newRow("backslash") << true << "a\\..\\b"
                               << "/keys/agent_a_.._b";
    QTest::newRow("dot dot") << false << ".."
                             << "/agent_..";
    QTest::newRow("control characters")
        << true << QString::fromUtf16(u"a\u0000b\tc\nd", 7) << "/keys/agent_a_b_c_d";
}

void TestDataFolder::agentKeyBasePath()
{
    QFETCH(bool, keysFolder);
    QFETCH(QString, login);
    QFETCH(QString, expected);

    const DataFolder dataFolder;
    if (keysFolder)
        QVERIFY(dataFolder.mkpath(QStringLiteral("keys")));

    const QString base = dataFolder.agentKeyBasePath(login);
    QCOMPARE(base, dataFolder.absolutePath() + expected);
    // No row may give a base path outside the data folder.
    QVERIFY(isInsideFolder(base, dataFolder.absolutePath()));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "testdatafolder.moc"
