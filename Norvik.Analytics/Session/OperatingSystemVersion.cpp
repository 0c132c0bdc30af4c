/*
 * Turns the device-family version, a 64-bit number in decimal text, into dotted form and keeps the
 * result for later calls. A mutex guards the cached text, and a registered reset callback clears
 * it so that the next call reads the version again.
 */
#include "Norvik.Analytics/Session/OperatingSystemVersion.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/winrt/AnalyticsVersionInfo.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>

namespace Norvik::Analytics::Session {

namespace {

struct Cache {
    std::mutex mutex;
    std::optional<std::string> text;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// Registered during static initialization; the cache is a function-local static, so it needs no
// earlier setup.
const bool g_cacheReset = (Platform::RegisterProcessReset([] { ResetOperatingSystemVersionForTest(); }), true);

std::string Format(const std::string& deviceFamilyVersion)
{
    std::uint64_t packed = 0;
    const char* end = deviceFamilyVersion.data() + deviceFamilyVersion.size();
    const auto parsed = std::from_chars(deviceFamilyVersion.data(), end, packed);
    // Trailing characters or an overflow also count as failure and give 0.0.0.0.
    if (parsed.ec != std::errc() || parsed.ptr != end)
        packed = 0;
    // Four 16-bit parts, highest first: 2814751015239681 gives 10.0.19045.1.
    return std::to_string((packed >> 48) & 0xFFFF) + "." + std::to_string((packed >> 32) & 0xFFFF) + "." +
           std::to_string((packed >> 16) & 0xFFFF) + "." + std::to_string(packed & 0xFFFF);
}

} // namespace

std::string OperatingSystemVersion()
{
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (!cache.text)
        cache.text = Format(Platform::WinRT::AnalyticsVersionInfo::DeviceFamilyVersion());
    return *cache.text;
}

void ResetOperatingSystemVersionForTest()
{
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.text.reset();
}

} // namespace Norvik::Analytics::Session
