/*
 * Sleeps on a pool thread, counting a negative duration as zero.
 */
#include "Platform/async/Delay.h"

namespace Platform {

Task<void> Delay(Milliseconds duration)
{
    co_await resume_background();
    GetClock().SleepFor(duration < Milliseconds::zero() ? Milliseconds::zero() : duration);
}

} // namespace Platform
