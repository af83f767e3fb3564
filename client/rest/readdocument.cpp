#include "client/rest/readdocument.h"

#include "client/rest/jsonfields.h"

#include <QJsonArray>

namespace Rest {

namespace {

template<typename T> void appendEntities(const QJsonArray &array, QVector<T> &values)
{
    for (const QJsonValue &element : array) {
        T entity;
        entity.fromJson(element.toObject());
        values.append(entity);
    }
}

template<typename T> bool readPage(const QJsonDocument &document, Page<T> &page)
{
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    page.total = readInt(object, QLatin1String("Total"), 0);
    page.skip = readInt(object, QLatin1String("Skip"), 0);
    page.take = readInt(object, QLatin1String("Take"), 0);
    appendEntities(readArray(object, QLatin1String("Values")), page.values);
    return true;
}

template<typename T> bool readList(const QJsonDocument &document, QVector<T> &list)
{
    if (!document.isArray())
        return false;
    appendEntities(document.array(), list);
    return true;
}

} // namespace

bool readDocument(const QJsonDocument &document, IJsonDeserialization &entity)
{
    if (!document.isObject())
        return false;
    entity.fromJson(document.object());
    return true;
}

bool readDocument(const QJsonDocument &document, Page<Point> &page)
{
    return readPage(document, page);
}

bool readDocument(const QJsonDocument &document, Page<Locality> &page)
{
    return readPage(document, page);
}

bool readDocument(const QJsonDocument &document, QVector<LocationType> &list)
{
    return readList(document, list);
}

bool readDocument(const QJsonDocument &document, QVector<SignatureType> &list)
{
    return readList(document, list);
}

bool readDocument(const QJsonDocument &document, QVector<PointType> &list)
{
    return readList(document, list);
}

} // namespace Rest
