#include "Platform/winrt/Launcher.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <mutex>

namespace Platform::WinRT {
namespace {

struct LaunchRecord {
    std::mutex mutex;
    std::vector<std::string> uris;
};

LaunchRecord& Record()
{
    static LaunchRecord record;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(record.mutex);
                                        record.uris.clear();
                                    }),
                                    true);
    (void)registered;
    return record;
}

Task<bool> Completed(bool value)
{
    TaskCompletionSource<bool> source;
    source.SetResult(value);
    return source.GetTask();
}

} // namespace

bool IsWebAddress(std::string_view uri)
{
    std::string_view rest;
    if (uri.size() > 7 && EqualsIgnoreCase(uri.substr(0, 7), "http://"))
        rest = uri.substr(7);
    else if (uri.size() > 8 && EqualsIgnoreCase(uri.substr(0, 8), "https://"))
        rest = uri.substr(8);
    else
        return false;
    const auto hostEnd = rest.find_first_of("/?#");
    const auto host = rest.substr(0, hostEnd);
    if (host.empty())
        return false;
    for (char c : uri)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F)
            return false;
    return true;
}

Task<bool> Launcher::LaunchUriAsync(std::string uri)
{
    if (!IsWebAddress(uri))
        return Completed(false);
    auto& record = Record();
    {
        std::lock_guard lock(record.mutex);
        record.uris.push_back(std::move(uri));
    }
    return Completed(true);
}

std::vector<std::string> LaunchedUris()
{
    auto& record = Record();
    std::lock_guard lock(record.mutex);
    return record.uris;
}

} // namespace Platform::WinRT
