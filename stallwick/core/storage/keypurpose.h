#pragma once

#include <QJsonObject>
#include <QString>

// Whose a new key pair is, as the record of a key in flight keeps it, so that
// the operator can be told which key a kept file holds.
struct KeyPurpose
{
    enum class Holder {
        Operator, // the operator's own key, which signs the requests
        User, // the key of a point user
    };

    static KeyPurpose forOperator(const QString &agentNumber, const QString &login);
    static KeyPurpose forUser(int pointId, const QString &pointTitle, const QString &userLogin,
        const QString &userName, bool isNewUser);

    QJsonObject toJson() const;
    static KeyPurpose fromJson(const QJsonObject &object);

    // The key of that operator: the same agent number and login, in any case.
    bool isKeyOfOperator(const QString &operatorNumber, const QString &operatorLogin) const;

    Holder holder = Holder::Operator;
    QString agentNumber;
    QString login;
    int pointId = 0;
    QString pointTitle;
    QString userLogin;
    QString userName;
    // A user created with the key, rather than a listed one given a new key.
    bool isNewUser = false;
};
