#include "client/rest/request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

namespace Rest {

namespace {

const QStringList CredentialMembers { QStringLiteral("Password"), QStringLiteral("NewPassword") };
const QStringList KeyMembers { QStringLiteral("PublicKey") };

// The values of the members named names, in object and the objects it holds.
void addMembers(const QJsonObject &object, const QStringList &names, QStringList &values)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.value().isObject())
            addMembers(member.value().toObject(), names, values);
        else if (names.contains(member.key()))
            values.append(member.value().toString());
    }
}

QStringList membersOfBody(const QByteArray &body, const QStringList &names)
{
    QStringList values;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        addMembers(document.object(), names, values);
    return values;
}

} // namespace

QString Request::typeName(Type type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

QStringList Request::secrets() const
{
    QStringList found = QStringList { session.sessionKey } + authorizationItems("signature=");
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        addMembers(document.object(), KeyMembers, found);
    else if (!body.isEmpty())
        found.append(QString::fromLatin1(body.toBase64()));
    found.removeAll(QString());
    return found;
}

bool Request::carriesCredentials() const
{
    const bool holdsCode = !authorizationItems("otp=").join(QString()).isEmpty();
    return holdsCode || !membersOfBody(body, CredentialMembers).isEmpty();
}

QStringList Request::authorizationItems(const QByteArray &name) const
{
    QStringList values;
    const QList<QByteArray> parts = networkRequest.rawHeader("Authorization").split(',');
    for (const QByteArray &part : parts) {
        const QByteArray item = part.trimmed();
        if (item.startsWith(name))
            values.append(QString::fromUtf8(item.mid(name.size())));
    }
    return values;
}

bool Request::changesServer() const
{
    return type != GET;
}

} // namespace Rest
