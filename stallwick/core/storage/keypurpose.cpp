/*
 * Builds, saves and matches the note of whose a new key pair is. forOperator and forUser each fill
 * only their holder's fields. toJson writes just those fields under a "holder" tag, and fromJson
 * reads them back through the same two factories. Any tag other than "user", a missing one
 * included, reads back as an operator key.
 */
#include "stallwick/core/storage/keypurpose.h"

namespace {

const QString OperatorHolder = QStringLiteral("operator");
const QString UserHolder = QStringLiteral("user");

} // namespace

KeyPurpose KeyPurpose::forOperator(const QString &agentNumber, const QString &login)
{
    KeyPurpose purpose;
    purpose.holder = Holder::Operator;
    purpose.agentNumber = agentNumber;
    purpose.login = login;
    return purpose;
}

KeyPurpose KeyPurpose::forUser(int pointId, const QString &pointTitle, const QString &userLogin,
    const QString &userName, bool isNewUser)
{
    KeyPurpose purpose;
    purpose.holder = Holder::User;
    purpose.pointId = pointId;
    purpose.pointTitle = pointTitle;
    purpose.userLogin = userLogin;
    purpose.userName = userName;
    purpose.isNewUser = isNewUser;
    return purpose;
}

QJsonObject KeyPurpose::toJson() const
{
    if (holder == Holder::Operator)
        return { { "holder", OperatorHolder }, { "agentNumber", agentNumber }, { "login", login } };
    return { { "holder", UserHolder }, { "pointId", pointId }, { "pointTitle", pointTitle },
        { "userLogin", userLogin }, { "userName", userName }, { "isNewUser", isNewUser } };
}

KeyPurpose KeyPurpose::fromJson(const QJsonObject &object)
{
    if (object.value("holder").toString() == UserHolder)
        return forUser(object.value("pointId").toInt(), object.value("pointTitle").toString(),
            object.value("userLogin").toString(), object.value("userName").toString(),
            object.value("isNewUser").toBool());
    return forOperator(object.value("agentNumber").toString(), object.value("login").toString());
}

bool KeyPurpose::isKeyOfOperator(const QString &operatorNumber, const QString &operatorLogin) const
{
    // Case is ignored on both fields, so agent "AB1" with login "Op" matches "ab1" and "OP". A
    // user key never matches, whatever its fields hold.
    return holder == Holder::Operator
        && agentNumber.compare(operatorNumber, Qt::CaseInsensitive) == 0
        && login.compare(operatorLogin, Qt::CaseInsensitive) == 0;
}
