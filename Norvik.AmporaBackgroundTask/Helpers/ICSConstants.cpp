/*
 * Loads both notification texts together on first use, under a mutex, and gives callers copies.
 * The process reset drops them and clears the two window flags, so the next call loads the texts
 * again.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/ResourceLoader.h"

#include <mutex>
#include <optional>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

struct NotificationTexts {
    std::string beforeStart;
    std::string onStart;
};

struct TextCache {
    std::mutex mutex;
    // Empty means not loaded yet; a loaded text that is itself "" still counts as loaded.
    std::optional<NotificationTexts> texts;
};

// A function-local static is made on first use, so it does not depend on the order of static
// initialization.
TextCache& Cache()
{
    static TextCache cache;
    return cache;
}

const bool g_constantsReset = (Platform::RegisterProcessReset([] {
                                   ICSConstants::enableFirstTiming = false;
                                   ICSConstants::enableSecondTiming = false;
                                   auto& cache = Cache();
                                   std::lock_guard lock(cache.mutex);
                                   cache.texts.reset();
                               }),
                               true);

// The lock covers the check, the load and the copy, so simultaneous first callers load once and a
// reset cannot clear the texts while they are being copied.
NotificationTexts Texts()
{
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (!cache.texts) {
        cache.texts = NotificationTexts{ICSConstants::ResourceText(ICSConstants::BeforeStartResourceKey),
                                        ICSConstants::ResourceText(ICSConstants::BatteryUnpluggedResourceKey)};
    }
    return *cache.texts;
}

} // namespace

std::string ICSConstants::icsNotifBeforeStartTimeMessage() { return Texts().beforeStart; }

std::string ICSConstants::icsNotifOnStartTimeMessage() { return Texts().onStart; }

std::string ICSConstants::ResourceText(std::string_view key)
{
    // The view-independent loader needs no window, which a background task does not have.
    return Platform::WinRT::ResourceLoader::GetForViewIndependentUse("Resources").GetString(key);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
