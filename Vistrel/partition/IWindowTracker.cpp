#include "Vistrel/partition/IWindowTracker.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <utility>

namespace Lumira {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<IWindowTracker> current;
};

Holder& TheHolder()
{
    static Holder holder;
    static const bool registered = (Platform::RegisterProcessReset([] { SetCurrentWindowTracker(nullptr); }), true);
    (void)registered;
    return holder;
}

} // namespace

void SetCurrentWindowTracker(std::shared_ptr<IWindowTracker> value)
{
    Holder& holder = TheHolder();
    std::shared_ptr<IWindowTracker> old;
    {
        std::lock_guard lock(holder.mutex);
        old = std::exchange(holder.current, std::move(value));
    }
    // The old one is released outside the lock: its destructor may call back.
}

std::shared_ptr<IWindowTracker> CurrentWindowTracker()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.current;
}

} // namespace Lumira
