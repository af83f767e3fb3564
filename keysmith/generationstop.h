#ifndef KEYSMITH_GENERATIONSTOP_H
#define KEYSMITH_GENERATIONSTOP_H

#include "keysmith/keysmith_export.h"

#include <atomic>

namespace Keysmith {

// Asks a key generation to give up, from any thread. A generation handed a stop that is set, or
// set while it runs, ends within moments without a key. Once set, a stop stays set.
class KEYSMITH_EXPORT GenerationStop
{
public:
    GenerationStop();

    void stop();
    bool isStopped() const;

private:
    Q_DISABLE_COPY(GenerationStop)

    std::atomic<bool> stopped;
};

} // namespace Keysmith

#endif // KEYSMITH_GENERATIONSTOP_H
