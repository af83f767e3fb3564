#ifndef CLIENT_SIGNATURETYPE_H
#define CLIENT_SIGNATURETYPE_H

#include "client/client_export.h"

#include <QMap>
#include <QMetaType>
#include <QString>

// How a point user authenticates, and the server's word for each way.
class CLIENT_EXPORT SignatureType
{
public:
    // Backed by int, so that a value outside the list is still a valid value.
    enum Type : int {
        None = 0,
        Unknow = 1,
        Capi = 2,
        RsaSha512 = 3,
        Md5 = 4,
        Sha512 = 5,
        Pwd = 6,
    };

    // Trimmed and case-insensitive; a word this build does not know is Unknow.
    static Type fromServerWord(const QString &word);
    // Empty for None, Unknow and any value outside the known range.
    static QString toServerWord(Type type);
};

// Authorization kind to the server's title of it.
using SignatureTypeMap = QMap<SignatureType::Type, QString>;

Q_DECLARE_METATYPE(SignatureType::Type)

#endif
