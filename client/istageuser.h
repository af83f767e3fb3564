#ifndef CLIENT_ISTAGEUSER_H
#define CLIENT_ISTAGEUSER_H

#include "client/istagepoint.h"
#include "client/istagevalue.h"
#include "client/signaturetype.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// An editable user of a point. Each field is a stage value owned by the stage
// user; the point is not owned.
class IStageUser
{
public:
    virtual ~IStageUser() = default;

    virtual void setPoint(IStagePoint *point) = 0;
    virtual IStagePoint *point() const = 0;
    virtual IStageValue<QString> *login() = 0;
    virtual IStageValue<QString> *name() = 0;
    virtual IStageValue<bool> *active() = 0;
    virtual IStageValue<SignatureType::Type> *signatureType() = 0;
    virtual IStageValue<QString> *password() = 0;
    virtual IStageValue<QByteArray> *publicKey() = 0;
};

Q_DECLARE_METATYPE(IStageUser *)

#endif
