#ifndef CLIENT_REST_READDOCUMENT_H
#define CLIENT_REST_READDOCUMENT_H

#include "client/rest/ijsondeserialization.h"
#include "client/rest/locality.h"
#include "client/rest/locationtype.h"
#include "client/rest/page.h"
#include "client/rest/point.h"
#include "client/rest/pointtype.h"
#include "client/rest/signaturetype.h"

#include <QJsonDocument>
#include <QVector>

namespace Rest {

// Each overload reads a parsed answer of the dealer API into the value given.
// It returns false, leaving the value untouched, when the document is not of
// the kind the value is sent as: an object for an entity or a page, an array
// for a list. Entities found in a page or list are appended in order.
bool readDocument(const QJsonDocument &document, IJsonDeserialization &entity);
bool readDocument(const QJsonDocument &document, Page<Point> &page);
bool readDocument(const QJsonDocument &document, Page<Locality> &page);
bool readDocument(const QJsonDocument &document, QVector<LocationType> &list);
bool readDocument(const QJsonDocument &document, QVector<SignatureType> &list);
bool readDocument(const QJsonDocument &document, QVector<PointType> &list);

} // namespace Rest

#endif
