/*
 * Builds editable users tied to a borrowed point. Each field accessor returns a StageValue
 * member's address, so callers edit the user in place.
 */
#include "platform/data/stageuser.h"

// Empty login and name, inactive, SignatureType::None. Password and key start default-constructed.
StageUser::StageUser(IStagePoint *point)
    : StageUser(point, QString(), QString(), false, SignatureType::None)
{ }

StageUser::StageUser(IStagePoint *point, const QString &login, const QString &name, bool active,
    SignatureType::Type type)
    : m_point(point), m_login(login), m_name(name), m_active(active), m_signatureType(type)
{ }

// Only repoints the borrowed pointer; nothing is freed or copied.
void StageUser::setPoint(IStagePoint *point)
{
    m_point = point;
}

IStagePoint *StageUser::point() const
{
    return m_point;
}

IStageValue<QString> *StageUser::login()
{
    return &m_login;
}

IStageValue<QString> *StageUser::name()
{
    return &m_name;
}

IStageValue<bool> *StageUser::active()
{
    return &m_active;
}

IStageValue<SignatureType::Type> *StageUser::signatureType()
{
    return &m_signatureType;
}

IStageValue<QString> *StageUser::password()
{
    return &m_password;
}

IStageValue<QByteArray> *StageUser::publicKey()
{
    return &m_publicKey;
}
