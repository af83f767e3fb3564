#include "client/rest/request.h"

#include <QMetaEnum>

namespace Rest {

QString Request::typeName(Type type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

} // namespace Rest
