#include "Vistrel/partition/IPartitionManager.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <utility>

namespace Lumira {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<IPartitionManager> current;
};

Holder& TheHolder()
{
    static Holder holder;
    static const bool registered = (Platform::RegisterProcessReset([] { SetCurrentPartitionManager(nullptr); }), true);
    (void)registered;
    return holder;
}

} // namespace

void SetCurrentPartitionManager(std::shared_ptr<IPartitionManager> value)
{
    Holder& holder = TheHolder();
    std::shared_ptr<IPartitionManager> old;
    {
        std::lock_guard lock(holder.mutex);
        old = std::exchange(holder.current, std::move(value));
    }
    // The old one is released outside the lock: its destructor may call back.
}

std::shared_ptr<IPartitionManager> CurrentPartitionManager()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.current;
}

} // namespace Lumira
