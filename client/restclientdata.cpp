/*
 * Loads the dealer's data and points and turns the server's records into the program's own types.
 * loadData starts a chain: dealer info, then location types, point types and signature types. Each
 * step is started only when the one before succeeds. The first failure, or the last step, ends the
 * chain in finishDataChain with one dataLoaded. Every request here uses CurrentSession delivery,
 * so an answer arriving after the session ended is dropped. Server kinds that map to Unknow are
 * left out of the lists built here.
 */
#include "client/restclient.h"

#include "client/ipointlistcreater.h"

namespace {

// A localities search asks the server for at most this many results.
constexpr int LocalitiesTake = 10;
constexpr int NotFoundStatus = 404;

bool succeeded(const Rest::Error &error)
{
    return error.type == Rest::Error::NoError;
}

} // namespace

void RestClient::loadData()
{
    loadDealderInfo();
}

void RestClient::loadDealderInfo()
{
    whenFinished<Rest::DealerInfo>(api.getDealerInfo(session), Delivery::CurrentSession,
        [this](const Rest::ApiReply<Rest::DealerInfo> &reply) {
            // A failure stops the chain here. finishDataChain reports it, or lets the session's
            // end be reported instead.
            if (!succeeded(reply.error))
                return finishDataChain(reply.error);
            emit IRepository::signaler->dealerDataLoaded(Dealer { reply.value.agentName });
            loadLocationTypes();
        });
}

void RestClient::loadLocationTypes()
{
    // With address ignore on, no request is sent. An empty map is emitted and the chain moves on
    // to point types within this same call.
    if (addressIgnoreEnabled) {
        emit IRepository::signaler->locationTypesLoaded(LocationTypeMap());
        loadPointTypes();
        return;
    }
    whenFinished<QVector<Rest::LocationType>>(api.getLocationTypes(session),
        Delivery::CurrentSession, [this](const Rest::ApiReply<QVector<Rest::LocationType>> &reply) {
            if (!succeeded(reply.error))
                return finishDataChain(reply.error);
            LocationTypeMap types;
            for (const Rest::LocationType &type : reply.value)
                types.insert(type.id, type.title);
            emit IRepository::signaler->locationTypesLoaded(types);
            loadPointTypes();
        });
}

void RestClient::loadPointTypes()
{
    whenFinished<QVector<Rest::PointType>>(api.getPointTypes(session), Delivery::CurrentSession,
        [this](const Rest::ApiReply<QVector<Rest::PointType>> &reply) {
            if (!succeeded(reply.error))
                return finishDataChain(reply.error);
            PointTypeMap types;
            for (const Rest::PointType &serverType : reply.value) {
                PointType type;
                type.type = pointTypeFromServerId(serverType.id);
                // A server point type the program has no kind for is skipped whole, with its
                // signature kinds.
                if (type.type == PointType::Unknow)
                    continue;
                type.description = serverType.description;
                type.maxUsersCount = serverType.maxUsersCount;
                type.supportSerial = serverType.supportSerial;
                for (const QString &word : serverType.signatureTypes) {
                    const SignatureType::Type kind = signatureTypeFromServerId(word);
                    if (kind != SignatureType::Unknow)
                        type.signatureTypes.append(kind);
                }
                types.insert(type.type, type);
            }
            emit IRepository::signaler->pointTypesLoaded(types);
            loadSignatureTypes();
        });
}

void RestClient::loadSignatureTypes()
{
    whenFinished<QVector<Rest::SignatureType>>(api.getSignatureTypes(session),
        Delivery::CurrentSession,
        [this](const Rest::ApiReply<QVector<Rest::SignatureType>> &reply) {
            // The last step emits its data only on success, but finishDataChain runs either way,
            // so exactly one dataLoaded ends the chain.
            if (succeeded(reply.error)) {
                SignatureTypeMap types;
                for (const Rest::SignatureType &type : reply.value) {
                    const SignatureType::Type kind = signatureTypeFromServerId(type.id);
                    if (kind != SignatureType::Unknow)
                        types.insert(kind, type.title);
                }
                emit IRepository::signaler->signatureTypesLoaded(types);
            }
            finishDataChain(reply.error);
        });
}

void RestClient::finishDataChain(const Rest::Error &error)
{
    // handleError runs first. If it ended the session, disconnected or userBlocked stands in for
    // dataLoaded. On success the error is NoError, which gives Continue, so dataLoaded carries a
    // successful Reply.
    if (sessionGoesOn(error))
        emit IRepository::signaler->dataLoaded(replyOf(error));
}

void RestClient::loadLocalities(const QString &search)
{
    if (addressIgnoreEnabled) {
        // Answers at once with an empty list and a successful Reply, without asking the server.
        emit IRepository::signaler->localitiesLoaded(QList<Locality>(), Reply(true));
        return;
    }
    whenFinished<Rest::Page<Rest::Locality>>(api.getLocalities(session, search, LocalitiesTake),
        Delivery::CurrentSession, [this](const Rest::ApiReply<Rest::Page<Rest::Locality>> &reply) {
            // A failed search still emits localitiesLoaded, built from whatever page the reply
            // holds, with the error text in the Reply.
            if (sessionGoesOn(reply.error))
                emit IRepository::signaler->localitiesLoaded(
                    localitiesOf(reply.value), replyOf(reply.error));
        });
}

QList<Locality> RestClient::localitiesOf(const Rest::Page<Rest::Locality> &page) const
{
    QList<Locality> localities;
    for (const Rest::Locality &found : page.values)
        localities.append(Locality { found.code, found.region, found.locality });
    return localities;
}

void RestClient::loadPoints(int skip, int take, const QString &search)
{
    whenFinished<Rest::Page<Rest::Point>>(api.getPoints(session, skip, take, true, search),
        Delivery::CurrentSession, [this](const Rest::ApiReply<Rest::Page<Rest::Point>> &reply) {
            // When the session has just ended, only the session-end signal is emitted for this
            // answer.
            if (!sessionGoesOn(reply.error))
                return;
            IPointList *list = nullptr;
            int total = 0;
            // On failure the list stays null and total stays 0, and they are emitted with the
            // failed Reply.
            if (succeeded(reply.error)) {
                list = createPointList();
                if (!list) {
                    emit IRepository::signaler->pointListLoaded(nullptr, 0, noPointListReply());
                    return;
                }
                for (const Rest::Point &point : reply.value.values)
                    addPoint(point, list);
                // total is the server's count of all matches. The list may hold fewer points,
                // because addPoint skips points whose type is not listed.
                total = reply.value.total;
            }
            emit IRepository::signaler->pointListLoaded(list, total, replyOf(reply.error));
        });
}

// A point the server does not know is an empty list, not a failure.
void RestClient::loadPointById(int id)
{
    whenFinished<Rest::Point>(api.getPoint(session, id, true), Delivery::CurrentSession,
        [this](const Rest::ApiReply<Rest::Point> &reply) {
            // A 404 counts as "not found": it gives an empty list with Reply(true). Any other
            // failure, e.g. a 500, gives a null list with the error.
            const bool notFound = reply.error.type == Rest::Error::ServerError
                && reply.error.serverError.httpStatus == NotFoundStatus;
            // The not-found case skips sessionGoesOn, so a 404 never ends the session.
            if (!succeeded(reply.error) && !notFound) {
                if (sessionGoesOn(reply.error))
                    emit IRepository::signaler->pointByIdLoaded(nullptr, replyOf(reply.error));
                return;
            }
            IPointList *list = createPointList();
            if (!list) {
                emit IRepository::signaler->pointByIdLoaded(nullptr, noPointListReply());
                return;
            }
            if (!notFound)
                addPoint(reply.value, list);
            emit IRepository::signaler->pointByIdLoaded(list, Reply(true));
        });
}

// Null when no creator was set or the creator made no list.
IPointList *RestClient::createPointList() const
{
    return pointListCreater ? pointListCreater->create() : nullptr;
}

// A page that arrived but has no list to go into fails like an answer that
// could not be read.
Reply RestClient::noPointListReply() const
{
    Rest::Error error;
    error.type = Rest::Error::ParseError;
    return replyOf(error);
}

IPointItem *RestClient::addPoint(const Rest::Point &point, IPointList *list) const
{
    // A point whose type is not listed is not added and gives null. Its users are dropped with it.
    if (!PointType::isListed(pointTypeFromServerId(point.typeId)))
        return nullptr;
    const Rest::Location &location = point.location;
    AddressRecord address;
    address.localityCode = location.locality.code;
    address.region = location.locality.region;
    address.locality = location.locality.locality;
    address.street = location.street;
    address.house = location.house;
    // The location type id and, below, each user's login are trimmed of surrounding whitespace
    // before they reach the list.
    address.locationTypeId = location.typeId.trimmed();
    IPointItem *item = list->addPoint(point.id, point.title, point.active, address,
        pointSerialTypeFromServerId(point.serial), pointTypeFromServerId(point.typeId));
    for (const Rest::User &user : point.users)
        item->addUser(user.login.trimmed(), user.name, user.active,
            signatureTypeFromServerId(user.signatureType));
    return item;
}

// These converters only forward to the type classes' own server mappings.
PointType::Type RestClient::pointTypeFromServerId(int id) const
{
    return PointType::fromServerId(id);
}

int RestClient::pointTypeToServerId(PointType::Type type) const
{
    return PointType::toServerId(type);
}

PointSerialType RestClient::pointSerialTypeFromServerId(const QString &word) const
{
    return pointSerialTypeFromServerWord(word);
}

SignatureType::Type RestClient::signatureTypeFromServerId(const QString &word) const
{
    return SignatureType::fromServerWord(word);
}

QString RestClient::signatureTypeToServerId(SignatureType::Type type) const
{
    return SignatureType::toServerWord(type);
}
