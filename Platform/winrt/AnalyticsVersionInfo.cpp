/*
 * Keeps the reported version as one atomic packed number that tests can replace and a process
 * reset restores.
 */
#include "Platform/winrt/AnalyticsVersionInfo.h"
#include "Platform/core/ProcessReset.h"

#include <atomic>

namespace Platform::WinRT {

namespace {

constexpr std::uint64_t Pack(std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision)
{
    // Each part is widened before its shift, as a shift by 48 does not fit an int. 10.0.19045.1
    // packs to 2814751015239681.
    return (std::uint64_t{major} << 48) | (std::uint64_t{minor} << 32) | (std::uint64_t{build} << 16) | revision;
}

constexpr std::uint64_t kDefaultVersion = Pack(10, 0, 19045, 1);

std::atomic<std::uint64_t>& Version()
{
    // A function-local static is ready even when another file's static initializer asks for it
    // first.
    static std::atomic<std::uint64_t> version{kDefaultVersion};
    return version;
}

const bool g_versionReset = (RegisterProcessReset([] { Version().store(kDefaultVersion); }), true);

} // namespace

std::string AnalyticsVersionInfo::DeviceFamilyVersion()
{
    return std::to_string(Version().load());
}

void SetDeviceFamilyVersionForTest(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                   std::uint16_t revision)
{
    Version().store(Pack(major, minor, build, revision));
}

void ResetDeviceFamilyVersionForTest()
{
    Version().store(kDefaultVersion);
}

} // namespace Platform::WinRT
