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
    QStringList found { session.sessionKey, authorizationItem("signature=") };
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
    return !authorizationItem("otp=").isEmpty()
        || !membersOfBody(body, CredentialMembers).isEmpty();
}

QString Request::authorizationItem(const QByteArray &name) const
{
    const QList<QByteArray> parts = networkRequest.rawHeader("Authorization").split(',');
    for (const QByteArray &part : parts) {
        const QByteArray item = part.trimmed();
        if (item.startsWith(name))
            return QString::fromUtf8(item.mid(name.size()));
    }
    return QString();
}

} // namespace Rest
