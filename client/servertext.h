#ifndef CLIENT_SERVERTEXT_H
#define CLIENT_SERVERTEXT_H

#include "client/client_export.h"

#include <QString>

// Texts that a server sends and the operator is shown.
namespace ServerText {

// The most characters of a server's text that are shown.
constexpr int ReadableLength = 1000;

// The text cut after length characters and ended with "…", a character pair
// never split; a shorter text as it is.
CLIENT_EXPORT QString readable(const QString &text, int length = ReadableLength);

} // namespace ServerText

#endif
