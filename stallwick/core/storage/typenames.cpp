/*
 * Maps stored integer kinds to the names written in a user's settings file.
 */
#include "stallwick/core/storage/typenames.h"

#include "client/pointtype.h"

#include <iterator>

namespace {

const char *const signatureTypeNames[] = {
    "none",
    "unknow",
    "capi",
    "rsa_sha512",
    "md5",
    "sha512",
    "pwd",
};

template<size_t Size> QString nameAt(const char *const (&names)[Size], int index)
{
    // Size comes from the array, so seven names accept 0 to 6; 7 or -1 gives an empty string.
    if (index < 0 || index >= int(Size))
        return QString();
    return QString::fromLatin1(names[index]);
}

}

QString pointTypeName(int type)
{
    return QString::fromLatin1(PointType::nameOf(type));
}

QString signatureTypeName(int type)
{
    return nameAt(signatureTypeNames, type);
}
