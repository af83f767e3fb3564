/*
 * Holds one point's address as six text fields, compared field by field, and is declared as a
 * meta-type so it can travel in signals and variants.
 */
#ifndef CLIENT_ADDRESSRECORD_H
#define CLIENT_ADDRESSRECORD_H

#include <QMetaType>
#include <QString>

// A point's address; locationTypeId is a key of LocationTypeMap.
struct AddressRecord
{
    QString localityCode;
    QString region;
    QString locality;
    QString street;
    QString house;
    QString locationTypeId;

    // Equal only when all six fields match exactly, case included.
    bool operator==(const AddressRecord &other) const
    {
        return localityCode == other.localityCode && region == other.region
            && locality == other.locality && street == other.street && house == other.house
            && locationTypeId == other.locationTypeId;
    }
    bool operator!=(const AddressRecord &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AddressRecord)

#endif
