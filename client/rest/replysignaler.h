#ifndef CLIENT_REST_REPLYSIGNALER_H
#define CLIENT_REST_REPLYSIGNALER_H

#include "client/client_export.h"

#include <QObject>

namespace Rest {

// Tells the owner of a reply holder that the holder is complete. It fires once.
class CLIENT_EXPORT ReplySignaler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void signal();
};

} // namespace Rest

#endif
