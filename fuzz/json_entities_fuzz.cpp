// Feeds arbitrary bytes, parsed as JSON when they are JSON, to every reader
// of the dealer API's entities, pages and lists, and checks that what an
// entity writes reads back to the same entity.

#include "client/rest/dealerinfo.h"
#include "client/rest/jsonfields.h"
#include "client/rest/location.h"
#include "client/rest/nullitem.h"
#include "client/rest/phone.h"
#include "client/rest/readdocument.h"
#include "client/rest/session.h"
#include "client/rest/user.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

template<typename Entity> void writeReadWrite(const Entity &entity)
{
    const QJsonObject written = entity.toJson();
    Entity again;
    again.fromJson(written);
    if (again.toJson() != written)
        abort();
    Rest::toCompactJson(written);
}

template<typename Entity> void readEntity(const QJsonDocument &document)
{
    Entity entity;
    if (Rest::readDocument(document, entity))
        writeReadWrite(entity);
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        Entity listed;
        listed.fromJson(element.toObject());
        writeReadWrite(listed);
    }
}

template<typename Container> void readContainer(const QJsonDocument &document)
{
    Container container;
    Rest::readDocument(document, container);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);

    readEntity<Rest::DealerInfo>(document);
    readEntity<Rest::LocationType>(document);
    readEntity<Rest::SignatureType>(document);
    readEntity<Rest::User>(document);
    readEntity<Rest::Phone>(document);
    readEntity<Rest::Locality>(document);
    readEntity<Rest::Location>(document);
    readEntity<Rest::Point>(document);
    readEntity<Rest::Session>(document);
    readEntity<Rest::PointType>(document);
    readEntity<Rest::NullItem>(document);

    readContainer<Rest::Page<Rest::Point>>(document);
    readContainer<Rest::Page<Rest::Locality>>(document);
    readContainer<QVector<Rest::LocationType>>(document);
    readContainer<QVector<Rest::SignatureType>>(document);
    readContainer<QVector<Rest::PointType>>(document);
    return 0;
}
