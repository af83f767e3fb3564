/*
 * Holds one atomic flag that any thread may set and a generation polls.
 */
#include "keysmith/generationstop.h"

namespace Keysmith {

GenerationStop::GenerationStop() : stopped(false) { }

void GenerationStop::stop()
{
    stopped.store(true);
}

bool GenerationStop::isStopped() const
{
    return stopped.load();
}

} // namespace Keysmith
