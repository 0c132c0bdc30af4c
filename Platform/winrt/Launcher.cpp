/*
 * Records web addresses instead of opening them and answers with tasks that are already completed
 * on return. The launch call and the reader share one list under a mutex, which a process reset
 * empties.
 */
#include "Platform/winrt/Launcher.h"

#include "Platform/core/ProcessReset.h"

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
    // The comma expression gives the static an initialiser, so the callback is registered once,
    // even when several threads make the first call.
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

// Returns a copy, so the caller can read it without the lock.
std::vector<std::string> LaunchedUris()
{
    auto& record = Record();
    std::lock_guard lock(record.mutex);
    return record.uris;
}

} // namespace Platform::WinRT
