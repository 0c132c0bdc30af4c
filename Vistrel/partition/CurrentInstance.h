// The one current object of an interface in this process (the partition
// manager, the window tracker), swapped and read under a lock. The test
// fixture's reset clears it.
#pragma once

#include "Platform/core/ProcessReset.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Lumira {

template <class T>
class CurrentInstance {
public:
    static void Set(std::shared_ptr<T> value)
    {
        Holder& holder = TheHolder();
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(holder.mutex);
            old = std::exchange(holder.current, std::move(value));
        }
        // The old one is released outside the lock: its destructor may call back.
    }

    // Clears the holder only when it holds `value`, so a newer one stays.
    static void ClearIf(const T* value)
    {
        Holder& holder = TheHolder();
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(holder.mutex);
            if (holder.current.get() == value) {
                old = std::move(holder.current);
            }
        }
    }

    // Keeps the current one when there is one; otherwise `value` becomes
    // current. Either way the current one comes back.
    static std::shared_ptr<T> SetIfNone(std::shared_ptr<T> value)
    {
        Holder& holder = TheHolder();
        std::lock_guard lock(holder.mutex);
        if (!holder.current) {
            holder.current = std::move(value);
        }
        return holder.current;
    }

    static std::shared_ptr<T> Get()
    {
        Holder& holder = TheHolder();
        std::lock_guard lock(holder.mutex);
        return holder.current;
    }

private:
    struct Holder {
        std::mutex mutex;
        std::shared_ptr<T> current;
    };

    static Holder& TheHolder()
    {
        // Never destroyed: a plug-in that ends in an exit handler still releases its object here.
        static Holder* const holder = new Holder;
        static const bool registered = (Platform::RegisterProcessReset([] { Set(nullptr); }), true);
        (void)registered;
        return *holder;
    }
};

} // namespace Lumira
