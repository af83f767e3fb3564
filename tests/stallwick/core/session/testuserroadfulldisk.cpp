// The user road with the point's folder on a small tmpfs, filled until only a
// few pages are free. Mounting one needs root; elsewhere the test reports
// itself skipped.

#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "smallfilesystem.h"
#include "testhome.h"
#include "userroadoutcome.h"

#include "stallwick/core/session/session.h"
#include "stallwick/resources/resources.h"

#include "panelry/newdialogwidget.h"

#include "platform/data/stageuser.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace RestClientTestSupport;
using namespace SessionTestSupport;
using UserRoadOutcome::contentsOf;

namespace {

constexpr int KeyWait = 120000;
constexpr qint64 Page = 4096;
// The capi point of the seed, which signs with 1024-bit keys.
constexpr int CapiPoint = 1;

// Where the road stops short: before the request, or at the QR image after it.
enum class Outcome { KeysNotWritten, QrNotWritten, AllWritten };

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestUserRoadFullDisk : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roadOnAFullDisk_data();
    void roadOnAFullDisk();

private:
    QString userFolder() const;
    IStagePoint *capiPoint() const;
    // Runs one road of the user with a new key and a QR image; false when it
    // did not end.
    bool runRoad(StageUser &user, bool isNew);

    TestHome home;
    QTemporaryDir folder;
    std::unique_ptr<RestClient> client;
    std::unique_ptr<CoreStandIn> core;
    std::shared_ptr<QSet<IPointList *>> lists;
    std::unique_ptr<SmallFileSystem> disk;
    std::unique_ptr<DialogWatch> dialogs;
};

void TestUserRoadFullDisk::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    const SmallFileSystem probe;
    if (!probe.whyNot().isEmpty())
        QSKIP(qPrintable(probe.whyNot()));
    // The program's look, for the pictures of the results.
    StallwickResources::applyLook();
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    QVERIFY(writeSeed(seed, 2, { 5 }));
    QVERIFY(server.start({ QStringLiteral("--seed"), seed }));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
}

void TestUserRoadFullDisk::init()
{
    resetServer();
    QVERIFY(home.emptyHome());
    // The point's folder is the small file system; the user's folder is made
    // in it.
    disk = std::make_unique<SmallFileSystem>(
        home.homePath() + QStringLiteral("/Stallwick/keys/p1_Kiosk_1"), "512k");
    QVERIFY2(disk->whyNot().isEmpty(), qPrintable(disk->whyNot()));
    client = signedIn();
    QVERIFY(client);
    lists = watchLists(client.get());
    core = std::make_unique<CoreStandIn>(client.get());
    core->start();
    QVERIFY(waitUntil([this] { return lists->size() == 1 && capiPoint(); }));
    dialogs = std::make_unique<DialogWatch>();
    dialogs->answer = [](NewDialogWidget *shown) {
        QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).remove(',').replace(' ', '-');
        shown->grab().save(
            QStringLiteral(STALLWICK_SCREENSHOTS "/userroad-fulldisk-%1.png").arg(tag));
        emit shown->buttonClicked();
    };
}

void TestUserRoadFullDisk::cleanup()
{
    dialogs.reset();
    core.reset();
    client.reset();
    disk.reset();
}

QString TestUserRoadFullDisk::userFolder() const
{
    return home.homePath() + QStringLiteral("/Stallwick/keys/p1_Kiosk_1/uop7_Anna_Li");
}

IStagePoint *TestUserRoadFullDisk::capiPoint() const
{
    IPointList *list = *lists->begin();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->point()->id()->value() == CapiPoint)
            return list->item(i)->point();
    }
    return nullptr;
}

bool TestUserRoadFullDisk::runRoad(StageUser &user, bool isNew)
{
    QSignalSpy prepared(core->session(), &Session::processUserBeforeFinished);
    const int seen = dialogs->seen.size();
    const UserOptions options(true, false, true, false);
    if (isNew)
        emit core->view()->signaler->userCreated(&user, options);
    else
        emit core->view()->signaler->userUpdated(&user, options);
    // A road that stopped before the request keeps the password; one that
    // was answered clears it after its result.
    return waitUntil(
        [&] {
            return dialogs->seen.size() > seen && !prepared.isEmpty()
                && (!prepared.first().at(0).toBool() || user.password()->value().isEmpty());
        },
        KeyWait);
}

void TestUserRoadFullDisk::roadOnAFullDisk_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("freePages");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("failedFile");

    // Each key file takes a page; the QR image takes more than one.
    QTest::newRow("create, no room")
        << false << 0 << Outcome::KeysNotWritten << "uop7_Anna_Li.unconfirmed.private.key";
    QTest::newRow("create, room for one key file")
        << false << 1 << Outcome::KeysNotWritten << "uop7_Anna_Li.unconfirmed.public.key";
    QTest::newRow("create, room for three key files")
        << false << 3 << Outcome::KeysNotWritten << "uop7_Anna_Li.unconfirmed.public.pem";
    QTest::newRow("create, room for the key files only")
        << false << 4 << Outcome::QrNotWritten << "";
    QTest::newRow("create, room for all but the end of the QR image")
        << false << 5 << Outcome::QrNotWritten << "";
    QTest::newRow("create, room for every file") << false << 64 << Outcome::AllWritten << "";
    QTest::newRow("edit, no room")
        << true << 0 << Outcome::KeysNotWritten << "uop7_Anna_Li.unconfirmed.private.key";
    QTest::newRow("edit, room for two key files")
        << true << 2 << Outcome::KeysNotWritten << "uop7_Anna_Li.unconfirmed.private.pem";
    // The new key files take the names of the old ones, whose room comes
    // back before the QR image is written.
    QTest::newRow("edit, room for the key files only") << true << 4 << Outcome::AllWritten << "";
}

// A key that could not be written whole is never sent and the files of an
// earlier key stay byte for byte; a QR image that could not be written whole
// is named in the result and leaves no file, or the earlier one, in place.
void TestUserRoadFullDisk::roadOnAFullDisk()
{
    QFETCH(bool, edit);
    QFETCH(int, freePages);
    QFETCH(Outcome, outcome);
    QFETCH(QString, failedFile);

    const QString base = userFolder() + QStringLiteral("/uop7_Anna_Li");
    const QString qrPath = base + QStringLiteral("_QR.png");
    StageUser created(capiPoint());
    created.login()->setValue(QStringLiteral("op7"));
    created.name()->setValue(QStringLiteral("Анна Ли"));
    created.signatureType()->setValue(SignatureType::Capi);
    created.password()->setValue(QStringLiteral("Secret-7x"));
    StageUser edited(capiPoint(), QStringLiteral("op7"), QStringLiteral("Анна Ли"), true,
        SignatureType::Capi);
    QMap<QString, QByteArray> before;
    if (edit) {
        QVERIFY(runRoad(created, true));
        before = contentsOf(userFolder());
        QCOMPARE(before.size(), 5);
    }
    QVERIFY(disk->leaveRoom(freePages * Page));
    const int mark = server.requestMark();
    QVERIFY(runRoad(edit ? edited : created, !edit));

    const SeenDialog &result = dialogs->seen.last();
    QCOMPARE(result.isError, outcome != Outcome::AllWritten);
    const QList<QJsonObject> requests = UserRoadOutcome::userRequests(server, mark);
    if (outcome == Outcome::KeysNotWritten) {
        QCOMPARE(result.title, QStringLiteral("Error create a new keys"));
        QCOMPARE(result.text.split('\n'),
            QStringList({ "Can't write key to file", userFolder() + '/' + failedFile,
                "The disk is full." }));
        QCOMPARE(requests.size(), 0);
        QCOMPARE(contentsOf(userFolder()), before);
        // A user's folder made for the files goes with them.
        QCOMPARE(QDir(userFolder()).exists(), edit);
        return;
    }
    QCOMPARE(result.title, QStringLiteral("Save user info"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("status").toInt(), 200);
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(base));
    QCOMPARE(UserRoadOutcome::sentPublicKey(requests.at(0)), readFileBytes(base + ".public.key"));
    if (edit)
        QVERIFY(readFileBytes(base + ".private.key") != before.value("uop7_Anna_Li.private.key"));
    if (outcome == Outcome::AllWritten) {
        // The QR image needs more than a page: five free pages cut it.
        QVERIFY(readFileBytes(qrPath).size() > Page);
        const PeerResult decoded
            = runPeer(QStringLiteral("zbarimg"), { "--raw", "-q", "-Sbinary", qrPath });
        QCOMPARE(decoded.exitCode, 0);
        QVERIFY(decoded.output.endsWith(readFileBytes(base + ".private.key")));
        return;
    }
    QVERIFY(result.text.contains(QStringLiteral("These files could not be written:")));
    QVERIFY(result.text.contains(qrPath.toHtmlEscaped()));
    QCOMPARE(readFileBytes(qrPath), before.value(QFileInfo(qrPath).fileName()));
    QCOMPARE(UserRoadOutcome::filesIn(userFolder()).size(), edit ? 5 : 4);
}

QTEST_MAIN(TestUserRoadFullDisk)
#include "testuserroadfulldisk.moc"
