#ifndef PLATFORM_LEDGERPANE_VIEWNAMES_H
#define PLATFORM_LEDGERPANE_VIEWNAMES_H

#include "client/addressrecord.h"
#include "client/pointserialtype.h"
#include "client/pointtype.h"
#include "client/signaturetype.h"
#include "platform/ledgerpane/ledgerpane_export.h"

#include <QString>

// What the views call point kinds, authorization kinds and device-link
// states, translated in the context "QObject"; and the texts of the context
// "PointListView" that the forms show as well.
namespace ViewNames {

// The list's own texts, also shown by the forms.
extern LEDGERPANE_EXPORT const char *const NoPointTypes;
extern LEDGERPANE_EXPORT const char *const NoSignatureTypes;
extern LEDGERPANE_EXPORT const char *const PointCreateError;
extern LEDGERPANE_EXPORT const char *const PointEditError;
extern LEDGERPANE_EXPORT const char *const UserCreateError;
extern LEDGERPANE_EXPORT const char *const UserEditError;
extern LEDGERPANE_EXPORT const char *const UserNotSent;
extern LEDGERPANE_EXPORT const char *const MaxUsers;
extern LEDGERPANE_EXPORT const char *const PointTypeNotSupported;

// One of the texts above, translated in the context "PointListView".
LEDGERPANE_EXPORT QString listText(const char *source);

LEDGERPANE_EXPORT QString pointTypeName(PointType::Type type);
LEDGERPANE_EXPORT QString signatureTypeName(SignatureType::Type type);
LEDGERPANE_EXPORT QString serialTypeName(PointSerialType type);

// Authorization by a key pair the program generates for the user.
LEDGERPANE_EXPORT bool isKeyKind(SignatureType::Type type);
// Authorization by a pass phrase in place of a password.
LEDGERPANE_EXPORT bool isPassphraseKind(SignatureType::Type type);

// The address on one line: region (when it is not the locality itself),
// locality, street, building.
LEDGERPANE_EXPORT QString addressText(const AddressRecord &address);

} // namespace ViewNames

#endif
