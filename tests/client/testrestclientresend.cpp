#include "dealerserver.h"
#include "restclienttestsupport.h"

#include "keysmith/rsakey.h"
#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

#include <QTest>

#include <memory>

using namespace RestClientTestSupport;

namespace {

// A point with a device link and room for two users.
constexpr int LinkedPoint = 17;
const QString NewLogin = QStringLiteral("kassa17");
const QString NewPointTitle = QStringLiteral("Точка у моста");

// The server carries out the first request to the path (a glob in any letter case), then resets
// its connection before any byte of the answer: the change is made and its answer lost.
QJsonObject answerLostOnceAfterTheChange(const QString &method, const QString &path)
{
    QJsonObject rule
        = faultRule(method, path, QJsonObject { { "type", "reset" }, { "done", true } });
    rule.insert("times", 1);
    return rule;
}

AddressRecord someAddress()
{
    AddressRecord address;
    address.localityCode = QStringLiteral("50000004000");
    address.street = QStringLiteral("ул. Новая");
    address.house = QStringLiteral("1");
    address.locationTypeId = QStringLiteral("2");
    return address;
}

} // namespace

// Whether a request goes out a second time when its connection breaks before the answer: a
// read may, a request that changes what the server holds never does; its outcome is then
// unknown.
class TestRestClientResend : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answerLostAfterTheServerTookTheRequest_data();
    void answerLostAfterTheServerTookTheRequest();

private:
    Reply send(RestClient *client, const QString &operation);
    // The one point as the server lists it now; null when it could not be read.
    std::unique_ptr<IPointList> readPoint(RestClient *client, int id);
    // Whether the server shows the change of the operation.
    bool serverHolds(RestClient *client, const QString &operation);

    std::unique_ptr<Keysmith::RsaKey> newKey;
    QString newKeyPath;
    std::unique_ptr<StagePoint> point;
    std::unique_ptr<StageUser> user;
};

void TestRestClientResend::initTestCase()
{
    QVERIFY2(startServer(), qPrintable(server.errorText()));
    newKey.reset(Keysmith::RsaKey::generate(Keysmith::RsaKey::Bits1024));
    QVERIFY(newKey);
    newKeyPath = keyDir.filePath(QStringLiteral("renewed.private.key"));
    QVERIFY(newKey->savePrivateKey(Keysmith::RsaKey::Blob, newKeyPath));
}

void TestRestClientResend::init()
{
    resetServer();
    point.reset();
    user.reset();
}

Reply TestRestClientResend::send(RestClient *client, const QString &operation)
{
    RepositorySignaler *repository = client->IRepository::signaler;
    if (operation == QLatin1String("upload key")) {
        QSignalSpy updated(client->IAccess::signaler, &AccessSignaler::publicKeyUpdated);
        client->updatePublicKey(newKey->publicKeyData(Keysmith::RsaKey::Blob));
        return waitFor(updated, 1) ? replyAt(updated, 0, 0) : Reply(false, "no answer");
    }
    if (operation == QLatin1String("read point")) {
        QSignalSpy loaded(repository, &RepositorySignaler::pointByIdLoaded);
        client->loadPointById(LinkedPoint);
        if (!waitFor(loaded, 1))
            return Reply(false, "no answer");
        delete loaded.at(0).at(0).value<IPointList *>();
        return replyAt(loaded, 0, 1);
    }
    if (operation == QLatin1String("create point")) {
        point = std::make_unique<StagePoint>(
            0, NewPointTitle, true, someAddress(), PointSerialType::Unset, PointType::FenClient);
        QSignalSpy created(repository, &RepositorySignaler::pointCreated);
        client->createPoint(point.get());
        return waitFor(created, 1) ? replyAt(created, 0, 1) : Reply(false, "no answer");
    }
    point = std::make_unique<StagePoint>(LinkedPoint, QStringLiteral("Old"), true, AddressRecord(),
        PointSerialType::Set, PointType::JavaMobile);
    if (operation == QLatin1String("create user")) {
        user = std::make_unique<StageUser>(point.get());
        user->login()->setValue(NewLogin);
        user->name()->setValue(QStringLiteral("Иванова Ольга"));
        user->password()->setValue(QStringLiteral("Secret-17"));
        user->signatureType()->setValue(SignatureType::Md5);
        user->publicKey()->setValue(newKey->publicKeyData(Keysmith::RsaKey::Blob));
        QSignalSpy created(repository, &RepositorySignaler::userCreated);
        client->createUser(user.get());
        return waitFor(created, 1) ? replyAt(created, 0, 1) : Reply(false, "no answer");
    }
    point->serialType()->setNewValue(operation == QLatin1String("unset device link")
            ? PointSerialType::Unset
            : PointSerialType::Ignored);
    QSignalSpy updated(repository, &RepositorySignaler::pointUpdated);
    client->updatePoint(point.get());
    return waitFor(updated, 1) ? replyAt(updated, 0, 1) : Reply(false, "no answer");
}

std::unique_ptr<IPointList> TestRestClientResend::readPoint(RestClient *client, int id)
{
    QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::pointByIdLoaded);
    client->loadPointById(id);
    if (!waitFor(loaded, 1))
        return nullptr;
    std::unique_ptr<IPointList> list(loaded.at(0).at(0).value<IPointList *>());
    return list && list->count() == 1 ? std::move(list) : nullptr;
}

bool TestRestClientResend::serverHolds(RestClient *client, const QString &operation)
{
    if (operation == QLatin1String("create point")) {
        QSignalSpy loaded(client->IRepository::signaler, &RepositorySignaler::pointListLoaded);
        client->loadPoints(0, 25, NewPointTitle);
        if (!waitFor(loaded, 1))
            return false;
        delete loaded.at(0).at(0).value<IPointList *>();
        return loaded.at(0).at(1).toInt() == 1;
    }
    // A key the server took signs the next request.
    if (operation == QLatin1String("upload key"))
        client->setPrivateKey(newKeyPath);
    const std::unique_ptr<IPointList> list = readPoint(client, LinkedPoint);
    if (!list)
        return false;
    IPointItem *item = list->item(0);
    if (operation == QLatin1String("create user"))
        return item->userCount() == 1 && item->user(0)->login()->value() == NewLogin;
    if (operation == QLatin1String("unset device link"))
        return item->point()->serialType()->value() == PointSerialType::Unset;
    if (operation == QLatin1String("ignore device link"))
        return item->point()->serialType()->value() == PointSerialType::Ignored;
    return operation == QLatin1String("upload key");
}

void TestRestClientResend::answerLostAfterTheServerTookTheRequest_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("changes");

    QTest::newRow("a user's create") << "create user" << "POST Points/17/Users" << true;
    QTest::newRow("the operator's key upload, after its one-time code")
        << "upload key" << "PUT Me/PublicKey" << true;
    QTest::newRow("a point's create") << "create point" << "POST Points" << true;
    QTest::newRow("a PUT without body: the device link given up")
        << "unset device link" << "PUT Points/17/Serial" << true;
    QTest::newRow("a DELETE: the device link ignored")
        << "ignore device link" << "DELETE Points/17/Serial" << true;
    QTest::newRow("a read: the point by id") << "read point" << "GET Points/17" << false;
}

// The server carries the request out and the connection breaks before its answer. A request
// that changes what the server holds went out once: its outcome is unknown, and what the server
// holds is the change of that one request. A read is sent again and answered.
void TestRestClientResend::answerLostAfterTheServerTookTheRequest()
{
    QFETCH(QString, operation);
    QFETCH(QString, sent);
    QFETCH(bool, changes);

    auto client = signedIn();
    QVERIFY(client);
    ServerCodeCreater codes(&server, QStringLiteral("oper1"));
    client->setVerificationCodeInputProcessCreater(&codes);
    server.addFault(answerLostOnceAfterTheChange(sent.section(' ', 0, 0), sent.section(' ', 1)));
    const int mark = server.requestMark();
    const Reply reply = send(client.get(), operation);
    const QStringList requests = methodsAndPaths(server.requestsSince(mark));

    QCOMPARE(codes.started, operation == QLatin1String("upload key") ? 1 : 0);
    if (!changes) {
        QVERIFY2(reply.isOk(), qPrintable(reply.textError()));
        QCOMPARE(requests.count(sent), 2);
        return;
    }
    QCOMPARE(requests.count(sent), 1);
    QVERIFY(!reply.isOk());
    QVERIFY(reply.isOutcomeUnknown());
    QVERIFY(serverHolds(client.get(), operation));
}

QTEST_MAIN(TestRestClientResend)
#include "testrestclientresend.moc"
