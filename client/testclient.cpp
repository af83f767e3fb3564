#include "client/testclient.h"

#include "client/ipointlistcreater.h"

#include <QTimer>

namespace {

constexpr int LoginDelay = 500;
constexpr int PublicKeyDelay = 100;
constexpr int DataDelay = 100;
constexpr int LocalitiesDelay = 10;
constexpr int PointsDelay = 50;
constexpr int CreatePointDelay = 1000;
constexpr int UpdatePointDelay = 300;
constexpr int CreateUserDelay = 3000;
constexpr int UpdateUserDelay = 1500;

constexpr int ShortPageSkip = 80;
constexpr int ShortPageSize = 5;
constexpr int PointTotal = 1000;
constexpr int UsersOfOddPoint = 16;
constexpr int UsersOfEvenPoint = 1;
constexpr int MaxUsersCount = 100;

LocationTypeMap testLocationTypes()
{
    LocationTypeMap types;
    for (int id = 1; id <= 5; ++id)
        types.insert(QString::number(id), QStringLiteral("Type%1").arg(id));
    types.insert(
        QStringLiteral("6"), QStringLiteral("Type611111111111111111111111111111111111111"));
    return types;
}

PointTypeMap testPointTypes()
{
    PointTypeMap types;
    for (PointType::Type kind :
        { PointType::FenClient, PointType::Cashin, PointType::Gate, PointType::Pos }) {
        PointType type;
        type.type = kind;
        type.description = QStringLiteral("Description");
        type.maxUsersCount = MaxUsersCount;
        type.supportSerial = true;
        type.signatureTypes
            = { SignatureType::Capi, SignatureType::RsaSha512, SignatureType::Sha512 };
        types.insert(kind, type);
    }
    return types;
}

Locality testLocality(const QString &code, const QString &region, const QString &name)
{
    Locality locality;
    locality.code = code;
    locality.region = region;
    locality.locality = name;
    return locality;
}

AddressRecord testAddress(const QString &number)
{
    AddressRecord address;
    address.localityCode = QStringLiteral("1");
    address.region = QStringLiteral("Region") + number;
    address.locality = QStringLiteral("Locality") + number;
    address.street = QStringLiteral("Street") + number;
    address.house = number;
    address.locationTypeId = QStringLiteral("1");
    return address;
}

void addTestUsers(IPointItem *item, int count)
{
    for (int j = 1; j <= count; ++j)
        item->addUser(QStringLiteral("Login%1").arg(j), QStringLiteral("Name%1").arg(j), true,
            SignatureType::Md5);
}

template<typename T> void commitChanged(IStageValue<T> *value)
{
    if (value->isChanged())
        value->commit();
}

} // namespace

TestClient::TestClient() = default;

TestClient::~TestClient() = default;

void TestClient::login(const QString &, const QString &, const QString &)
{
    answerLater(LoginDelay, [this] { emit IAccess::signaler->connected(Reply(true)); });
}

void TestClient::updatePublicKey(const QByteArray &)
{
    answerLater(PublicKeyDelay, [this] { emit IAccess::signaler->publicKeyUpdated(Reply(true)); });
}

void TestClient::setPrivateKey(const QString &) { }

void TestClient::checkPrivateKey(const QString &)
{
    answerLater(PublicKeyDelay, [this] { emit IAccess::signaler->privateKeyChecked(Reply(true)); });
}

void TestClient::setClientConfig(const ClientConfig &) { }

void TestClient::setLanguage(const QString &) { }

void TestClient::loadData()
{
    emit IRepository::signaler->dealerDataLoaded(Dealer { QStringLiteral("AgentName") });
    emit IRepository::signaler->locationTypesLoaded(testLocationTypes());
    answerLater(DataDelay, [this] {
        emit IRepository::signaler->pointTypesLoaded(testPointTypes());
        emit IRepository::signaler->dataLoaded(Reply(true));
    });
}

void TestClient::loadLocalities(const QString &search)
{
    answerLater(LocalitiesDelay, [this, search] {
        const QList<Locality> localities {
            testLocality(QStringLiteral("1"), QStringLiteral("Moscow Region"),
                search + QStringLiteral("Moscow")),
            testLocality(QStringLiteral("2"), QStringLiteral("Orenburg Region"),
                search + QStringLiteral("Orenburg")),
            testLocality(QStringLiteral("3"), QStringLiteral("Peterburg Region"),
                search + QStringLiteral("Sant Peterburg")),
        };
        emit IRepository::signaler->localitiesLoaded(localities, Reply(true));
    });
}

void TestClient::loadPoints(int skip, int, const QString &search)
{
    answerLater(PointsDelay, [this, skip, search] { answerPointList(skip, search); });
}

// The list is made when the answer is due rather than at the call, so that a
// client deleted in between leaves no list behind.
void TestClient::answerPointList(int skip, const QString &search)
{
    const int loadsTaken = loadsLeft--;
    if (loadsTaken >= 1 && pointListCreater) {
        emit IRepository::signaler->pointListLoaded(
            createPointList(skip, search), PointTotal, Reply(true));
        return;
    }
    emit IRepository::signaler->pointListLoaded(
        nullptr, 0, Reply(false, QStringLiteral("Error load points")));
    if (loadsTaken < 1)
        emit IAccess::signaler->disconnected(QStringLiteral("Disconnected"));
}

IPointList *TestClient::createPointList(int skip, const QString &search) const
{
    IPointList *list = pointListCreater->create();
    const int count = skip > ShortPageSkip ? ShortPageSize : pointsPerPage;
    for (int i = 1; i <= count; ++i) {
        const QString number = QString::number(skip + i);
        if (i % 2 == 1) {
            IPointItem *item = list->addPoint(i, QStringLiteral("Title") + number + search, true,
                testAddress(number), PointSerialType::Ignored, PointType::Pos);
            addTestUsers(item, UsersOfOddPoint);
        } else {
            const PointSerialType serial
                = i % 3 == 0 ? PointSerialType::Set : PointSerialType::Unset;
            IPointItem *item
                = list->addPoint(i, QStringLiteral("TitleBigTitleNameForTest") + number, true,
                    AddressRecord(), serial, PointType::Gate);
            addTestUsers(item, UsersOfEvenPoint);
        }
    }
    return list;
}

void TestClient::loadPointById(int) { }

void TestClient::createPoint(IStagePoint *point)
{
    answerLater(CreatePointDelay, [this, point] {
        point->id()->setValue(1);
        emit IRepository::signaler->pointCreated(point, Reply(true));
    });
}

void TestClient::updatePoint(IStagePoint *point)
{
    commitChanged(point->title());
    commitChanged(point->address());
    commitChanged(point->serialType());
    answerLater(UpdatePointDelay,
        [this, point] { emit IRepository::signaler->pointUpdated(point, Reply(true)); });
}

void TestClient::createUser(IStageUser *user)
{
    answerLater(CreateUserDelay,
        [this, user] { emit IRepository::signaler->userCreated(user, Reply(true)); });
}

void TestClient::updateUser(IStageUser *user)
{
    commitChanged(user->name());
    commitChanged(user->active());
    commitChanged(user->signatureType());
    commitChanged(user->password());
    commitChanged(user->publicKey());
    answerLater(UpdateUserDelay,
        [this, user] { emit IRepository::signaler->userUpdated(user, Reply(true)); });
}

void TestClient::answerLater(int delay, const std::function<void()> &answer)
{
    QTimer::singleShot(delay, &timerContext, answer);
}
