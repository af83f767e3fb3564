#include "stallwick/core/typenames.h"

#include <iterator>

namespace {

const char *const pointTypeNames[] = {
    "Other",
    "Unknow",
    "Fen client",
    "Java mobile",
    "Android",
    "POS",
    "Gate",
    "Cashin",
    "Pay pad",
    "Pay pad android",
    "Gate cashin",
    "Gate internet cashin",
    "Admin",
    "Sub point",
    "Virtual client",
    "Virtual cashin",
    "POS SA",
    "Web seller",
    "Virtual client",
};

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
    if (index < 0 || index >= int(Size))
        return QString();
    return QString::fromLatin1(names[index]);
}

}

QString pointTypeName(int type)
{
    return nameAt(pointTypeNames, type);
}

QString signatureTypeName(int type)
{
    return nameAt(signatureTypeNames, type);
}
