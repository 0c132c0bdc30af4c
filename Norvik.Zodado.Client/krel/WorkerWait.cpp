#include "Norvik.Zodado.Client/krel/WorkerWait.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

::Platform::AdaptiveSpin& CommandWaitSpin() noexcept
{
    // A few round trips to the service on a loaded machine; longer waits block.
    static ::Platform::AdaptiveSpin spin(std::chrono::microseconds(200));
    return spin;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
