/*
 * The signaler is created with the interface and deleted with it.
 */
#include "client/iaccess.h"

IAccess::IAccess() : signaler(new AccessSignaler) { }

IAccess::~IAccess()
{
    delete signaler;
}
