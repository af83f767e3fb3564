#ifndef CLIENT_REST_LOCATIONTYPE_H
#define CLIENT_REST_LOCATIONTYPE_H

#include "client/rest/idtitleentity.h"

namespace Rest {

// One kind of place a point can stand in.
class LocationType : public IdTitleEntity
{
};

} // namespace Rest

#endif
