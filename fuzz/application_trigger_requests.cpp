// A queued application-trigger request, a file any process of the user can
// write into the package's queue: taking the queue reads it into at most one
// trigger id, or drops it, and leaves the queue empty either way.
#include "Platform/winrt/ApplicationTriggerRequests.h"
#include "Platform/winrt/PackageIdentity.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Platform::Background::Detail;
    const auto folder = Fuzz::FuzzStateRoot() / "winrt" / "background" / Platform::PackageIdentity::FamilyName() /
                        "triggers";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "00000000000000000001-fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    if (TakeApplicationTriggerRequests().size() > 1)
        std::abort();
    if (!std::filesystem::is_empty(folder))
        std::abort();
    return 0;
}
