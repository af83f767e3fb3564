/*
 * Turns an error type into its enumerator name using Qt's meta-enum.
 */
#include "client/rest/error.h"

#include <QMetaEnum>

namespace Rest {

QString Error::typeName(Type type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(type));
}

} // namespace Rest
