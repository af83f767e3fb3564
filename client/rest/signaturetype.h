#ifndef CLIENT_REST_SIGNATURETYPE_H
#define CLIENT_REST_SIGNATURETYPE_H

#include "client/rest/idtitleentity.h"

namespace Rest {

// One authorization kind: its server word as id, and its title.
class SignatureType : public IdTitleEntity
{
};

} // namespace Rest

#endif
