/*
 * Keeps one mutex-guarded copy of the toolbar metrics for the process; Get and Set copy the whole
 * struct under the lock, so a reader sees one layout's values and not a mix of two.
 */
#include "Vistrel/partition/windows/DPSCToolBarMetrics.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>

namespace Lumira {

namespace {

struct Held {
    std::mutex mutex;
    DPSCToolBarMetrics metrics;
};

Held& Metrics()
{
    static Held held;
    static const bool registered =
        (Platform::RegisterProcessReset([] { DPSCToolBarMetrics::Set(DPSCToolBarMetrics{}); }), true);
    (void)registered;
    return held;
}

} // namespace

DPSCToolBarMetrics DPSCToolBarMetrics::Get()
{
    Held& held = Metrics();
    std::lock_guard lock(held.mutex);
    return held.metrics;
}

void DPSCToolBarMetrics::Set(const DPSCToolBarMetrics& metrics)
{
    Held& held = Metrics();
    std::lock_guard lock(held.mutex);
    held.metrics = metrics;
}

} // namespace Lumira
