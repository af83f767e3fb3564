/*
 * Keeps one process-wide backend behind a mutex. If nothing was installed before the first
 * current() call, it creates the PC/SC backend then.
 */
#include "platform/esdk2/cardbackend.h"

#include "platform/esdk2/pcscbackend.h"

#include <QMutex>

namespace ESDK2 {

namespace {

QMutex backendMutex;

// A function-local static is built on first use rather than during static initialization.
std::shared_ptr<CardBackend> &installedBackend()
{
    static std::shared_ptr<CardBackend> backend;
    return backend;
}

} // namespace

CardBackend::~CardBackend() = default;

bool CardBackend::callsWaitForTheCard() const
{
    // Default answer: calls return without waiting on the card.
    return false;
}

std::shared_ptr<CardBackend> CardBackend::current()
{
    QMutexLocker lock(&backendMutex);
    std::shared_ptr<CardBackend> &backend = installedBackend();
    // Created under the lock, so concurrent first calls share one PcscBackend.
    if (!backend)
        backend = std::make_shared<PcscBackend>();
    return backend;
}

void CardBackend::install(std::shared_ptr<CardBackend> backend)
{
    QMutexLocker lock(&backendMutex);
    // Holders of the old shared_ptr keep using the old backend; only later current() calls see the
    // new one.
    installedBackend() = std::move(backend);
}

} // namespace ESDK2
