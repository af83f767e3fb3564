#ifndef PLATFORM_DATA_STAGEUSER_H
#define PLATFORM_DATA_STAGEUSER_H

#include "client/istageuser.h"
#include "platform/data/data_export.h"
#include "platform/data/stagevalue.h"

// An editable user of a point. The point is borrowed, not owned. A new user
// has no authorization kind, no password and no key.
class DATA_EXPORT StageUser : public IStageUser
{
public:
    explicit StageUser(IStagePoint *point = nullptr);
    StageUser(IStagePoint *point, const QString &login, const QString &name, bool active,
        SignatureType::Type type);

    void setPoint(IStagePoint *point) override;
    IStagePoint *point() const override;
    IStageValue<QString> *login() override;
    IStageValue<QString> *name() override;
    IStageValue<bool> *active() override;
    IStageValue<SignatureType::Type> *signatureType() override;
    IStageValue<QString> *password() override;
    IStageValue<QByteArray> *publicKey() override;

private:
    IStagePoint *m_point;
    StageValue<QString> m_login;
    StageValue<QString> m_name;
    StageValue<bool> m_active;
    StageValue<SignatureType::Type> m_signatureType;
    StageValue<QString> m_password;
    StageValue<QByteArray> m_publicKey;
};

#endif
