/*
 * Answers two questions for the common view model: what text a local setting holds, and whether
 * system control is supported. The second also keeps the session-connected task in step with its
 * answer, since each completed run ends by registering or removing that task.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/LocalSettingText.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

std::string CommonViewModel::GetSettings(std::string_view key) const
{
    return LocalSettingText(key, "False");
}

namespace {

// Holds only the accessor, so the view model may go while it runs.
Platform::Task<bool> SystemControlSupported(std::shared_ptr<KRELAccess::PowerAccesser> accesser)
{
    co_await accesser->GetCurrentDeviceMode();
    // Both queries run even when the first answers yes, and the setting is read only after them,
    // so a change made meanwhile counts.
    const bool featureByte = co_await accesser->GetSystemControlFeatureByteSupport();
    const bool boardId = co_await accesser->GetSystemBoardId();
    const std::string supported = LocalSettingText(PowerConstants::SystemControlSupported, "False");
    if (Platform::EqualsIgnoreCase(supported, "True") && (featureByte || boardId)) {
        CommonViewModel::RegisterSystemControlBackgroundTask();
        co_return true;
    }
    CommonViewModel::UnRegisterSystemControlBackgroundTask();
    co_return false;
}

} // namespace

Platform::Task<bool> CommonViewModel::CheckIfSystemControlSupported() { return SystemControlSupported(powerAccesser); }

} // namespace Norvik::AmporaClientLibrary::ViewModel
