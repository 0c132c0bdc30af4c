// The handle of a timer created through the product.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

class ITimerToken {
public:
    virtual ~ITimerToken() = default;

    // Start and Stop return the running flag from before the call.
    virtual std::int32_t Start() = 0;
    virtual std::int32_t Stop() = 0;
    // 0 keeps the current interval.
    virtual void Restart(std::uint32_t intervalMs) = 0;
    virtual std::int32_t IsRunning() const = 0;
    virtual UINT_PTR GetTimerId() const = 0;
};

} // namespace Lumira
