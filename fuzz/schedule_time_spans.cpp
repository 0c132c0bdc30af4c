// Schedule start and stop times as the firmware returns them: a text either
// fails as a format error or reads into a time of day below 24 hours.
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/TimeSpan.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto span = Platform::ParseTimeSpanExact(text, {"%h", "h\\:m"});
        if (span < Platform::TimeSpan::zero() || span >= std::chrono::hours(24)) std::abort();
    } catch (const Platform::HResultError&) {
    }
    return 0;
}
