#ifndef CLIENT_POINTTYPE_H
#define CLIENT_POINTTYPE_H

#include "client/client_export.h"
#include "client/signaturetype.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// One point kind as the server allows it for this dealer.
//
// The kinds are numbered as the server numbers its point types, except that
// the server's 1 and 2 trade places: server type 1 is FenClient (2) here, and
// server type 2, like any type this build does not know, is Unknow (1).
class CLIENT_EXPORT PointType
{
public:
    // Backed by int, so that any number a caller casts to a kind (0 for no
    // kind, or a value this build does not know) is a valid value and the
    // conversions below can turn it away.
    enum Type : int {
        Unknow = 1,
        FenClient = 2,
        JavaMobile = 3,
        Android = 4,
        Pos = 5,
        Gate = 6,
        Cashin = 7,
        PayPad = 8,
        PayPadAndroid = 9,
        GateCashin = 10,
        GateInternetCashin = 11,
        Admin = 12,
        SubPoint = 13,
        VirtualClient = 14,
        VirtualCashin = 15,
        PosSa = 16,
        WebSeller = 17,
        VirtualClientV2 = 18,
    };

    static Type fromServerId(int serverId);
    // -1 for Unknow and for any value outside the known kinds.
    static int toServerId(Type type);
    // Whether points of the kind appear in point lists: Admin points never
    // do, so a new point is not given that kind either.
    static bool isListed(Type type);
    // The kind's English name, as a user's settings file writes it and as the
    // views show it translated in the context "QObject"; "Other" for 0 (no
    // kind), null for a number without a name.
    static const char *nameOf(int type);

    Type type = Unknow;
    QString description;
    int maxUsersCount = 0;
    bool supportSerial = false;
    QList<SignatureType::Type> signatureTypes;
};

// Point kind to what the server allows for it; PointType::type equals the key.
using PointTypeMap = QMap<PointType::Type, PointType>;

Q_DECLARE_METATYPE(PointType::Type)
Q_DECLARE_METATYPE(PointType)

#endif
