#include "client/rest/request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

namespace Rest {

namespace {

const QStringList SecretMembers { QStringLiteral("Password"), QStringLiteral("NewPassword"),
    QStringLiteral("PublicKey") };

void addSecretMembers(const QJsonObject &object, QStringList &secrets)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.value().isObject())
            addSecretMembers(member.value().toObject(), secrets);
        else if (SecretMembers.contains(member.key()))
            secrets.append(member.value().toString());
    }
}

} // namespace

QString Request::typeName(Type type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

QStringList Request::secrets() const
{
    QStringList found { session.sessionKey };
    const QList<QByteArray> parts = networkRequest.rawHeader("Authorization").split(',');
    for (const QByteArray &part : parts) {
        const QByteArray item = part.trimmed();
        if (item.startsWith("signature=") || item.startsWith("otp="))
            found.append(QString::fromUtf8(item.mid(item.indexOf('=') + 1)));
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        addSecretMembers(document.object(), found);
    else if (!body.isEmpty())
        found.append(QString::fromLatin1(body.toBase64()));
    found.removeAll(QString());
    return found;
}

} // namespace Rest
