// Settings, the two firmware weeks and what is done with them.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaBackgroundTask/Helpers/XmlHelper.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestCommandHelper.h"
#include "Platform/core/Clock.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/FailureText.h"


namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

using BraxisAccess::AppServiceAccess;

// Slept with a plain, not awaited, SleepFor between the firmware writes and the steps that follow
// them in CheckIfSchedulersAreDisabled.
constexpr Platform::Milliseconds kPauseBeforeDisable{500};

std::string ErrorText(const std::exception& error) { return error.what(); }

// A failed read leaves the week as it was and is told on the console output only.
template <class Reply>
void TakeWeek(const Reply& reply, std::optional<PowerControlICS::Data>& currentData)
{
    // Checked before the assignment, so a reply without an Output throws while currentData still
    // holds the earlier week.
    if (!reply.Output) {
        throw XmlHelperError("the reply holds no Output");
    }
    // Replaces the whole week and merges nothing. Both readers land here, so currentData is the
    // week of whichever read succeeded last.
    currentData = reply.Output->Data;
}

} // namespace

std::string ICSHelper::GetSettings(std::optional<std::string_view> key) { return GetLocalSetting(key); }

void ICSHelper::SetSettings(std::optional<std::string_view> key, Platform::ApplicationDataValue value)
{
    SetLocalSetting(key, std::move(value));
}

// Reads the charging week into GetPeakValue and then into currentData. Failures end here, so a
// caller can't tell a fresh week from one left by an earlier read; it can only test whether
// currentData holds something.
Platform::Task<void> ICSHelper::GetPowerValue()
{
    try {
        const std::string reply =
            co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::IntelligentSchedulerCommand));
        // Stored before TakeWeek looks at it: a reply that parses but has no Output replaces
        // GetPeakValue and leaves currentData alone.
        GetPeakValue = XmlHelper::DeserializeFromXmlStringForICS(reply);
        TakeWeek(*GetPeakValue, currentData);
    } catch (const std::exception& error) {
        Platform::WriteConsoleLine(error.what());
    }
}

// The hibernate counterpart of GetPowerValue. It fills the same currentData, so a charging week
// read before is gone once this succeeds.
Platform::Task<void> ICSHelper::GetPowerValueIHS()
{
    try {
        const std::string reply =
            co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::KOVAIHSCommand));
        GetPeakValueIHS = XmlHelper::DeserializeFromXmlStringForIHS(reply);
        TakeWeek(*GetPeakValueIHS, currentData);
    } catch (const std::exception& error) {
        Platform::WriteConsoleLine(error.what());
    }
}

// Writes the request that the caller has put into SetPeakValueForICS. A missing request, a failed
// call and an unreadable answer are logged and not rethrown, so the caller's next steps run either
// way.
Platform::Task<void> ICSHelper::SetPowerValueForICS()
{
    try {
        if (!SetPeakValueForICS) {
            throw XmlHelperError("no charging week to write");
        }
        const std::string document = XmlHelper::SerializeToXmlString(*SetPeakValueForICS, TextEncoding::Utf8, true);
        const std::string readBack = co_await AppServiceAccess::Instance().ServiceSetKrel(
            std::string(PowerConstants::IntelligentSchedulerCommand), document);
        // The answer to the write is parsed like a read and becomes the new GetPeakValue;
        // currentData is not refreshed from it.
        GetPeakValue = XmlHelper::DeserializeFromXmlStringForICS(readBack);
    } catch (const std::exception& error) {
        Logging::WriteDebugLog("{0}", {"SetPowerValueForICS" + ErrorText(error)});
    }
}

// Same contract as SetPowerValueForICS, with SetPeakValueForIHS as the request and GetPeakValueIHS
// taking the answer.
Platform::Task<void> ICSHelper::SetPowerValueForIHS()
{
    try {
        if (!SetPeakValueForIHS) {
            throw XmlHelperError("no hibernate week to write");
        }
        const std::string document = XmlHelper::SerializeToXmlString(*SetPeakValueForIHS, TextEncoding::Utf8, true);
        const std::string readBack = co_await AppServiceAccess::Instance().ServiceSetKrel(
            std::string(PowerConstants::KOVAIHSCommand), document);
        GetPeakValueIHS = XmlHelper::DeserializeFromXmlStringForIHS(readBack);
    } catch (const std::exception& error) {
        Logging::WriteDebugLog("{0}", {"SetPowerValueForIHS" + ErrorText(error)});
    }
}

// Tells whether the charging week holds a time on some day. The read swallows its own failures,
// but the exception for a missing Timespan leaves through the task to the caller.
Platform::Task<bool> ICSHelper::CheckIfICSIsSet()
{
    co_await GetPowerValue();
    if (!currentData) {
        co_return false;
    }
    // A day without its Timespan fails only while no day before it held a time.
    bool set = false;
    // With a time on Monday and no Timespan on Tuesday the result is true; with an empty Monday
    // and the same Tuesday it throws.
    Records::ForEachDay(
        *currentData,
        [&set](std::string_view, const auto& day) {
            if (set) {
                return;
            }
            if (!day || !day->Timespan) {
                throw XmlHelperError("a day of the charging week holds no Timespan");
            }
            set = day->Timespan->HoldsAnyTime();
        },
        Records::FirstDay::Monday);
    co_return set;
}

LocalTime ICSHelper::AddTimeFromNow(LocalTime time)
{
    return time + std::chrono::minutes(ICSConstants::delayDuration);
}

// Moves today's start to now plus the delay and writes the week back. It does no read itself, so
// currentData must have been filled before; with no week there, the request goes out with empty
// Data.
Platform::Task<void> ICSHelper::DelayICS()
{
    SetPeakValueForICS.emplace();
    // Invariant "HH:mm": the firmware reads a colon whatever the culture.
    SetCurrentObjectForDelay(FormatHourMinute(AddTimeFromNow(LocalNow())));
    SetPeakValueForICS->Input.emplace();
    // Copied after SetCurrentObjectForDelay has edited currentData; copied earlier, the request
    // would carry the old start.
    SetPeakValueForICS->Input->Data = currentData;
    co_await SetPowerValueForICS();
    // Reached even when the write failed, because SetPowerValueForICS keeps its errors to itself.
    RegisterECDelayTimeMonitoringBGTasks();
}

// When the toggle reads false, clears the week of each supported scheduler in the firmware, then
// tells the pipe and switches the background tasks. Each block runs read, clear, copy, write in
// that order, since the clearing works on currentData and the request takes a copy of it.
Platform::Task<void> ICSHelper::CheckIfSchedulersAreDisabled()
{
    // A toggle that was never stored also reads "false" and so goes on; a "Supported" setting that
    // was never stored skips its block.
    if (!LocalSettingIsFalse(ICSConstants::ICSToggleStatus)) {
        co_return;
    }
    if (LocalSettingIsTrue(ICSConstants::ICSSupported)) {
        co_await GetPowerValue();
        SetCurrentObjectWhenIntelligentSchedulerDisabled();
        SetPeakValueForICS.emplace();
        SetPeakValueForICS->Input.emplace();
        SetPeakValueForICS->Input->Data = currentData;
        co_await SetPowerValueForICS();
    }
    if (LocalSettingIsTrue(ICSConstants::IHSSupported)) {
        // Read anew because currentData now holds the charging week cleared above.
        co_await GetPowerValueIHS();
        SetCurrentObjectWhenIntelligentSchedulerDisabled();
        SetPeakValueForIHS.emplace();
        SetPeakValueForIHS->Input.emplace();
        SetPeakValueForIHS->Input->Data = currentData;
        co_await SetPowerValueForIHS();
    }
    Platform::GetClock().SleepFor(kPauseBeforeDisable);
    CreateNamedPipeClientOnDisablingICS();
    // Stored as text, not as a Boolean; LocalSettingIsFalse accepts both forms.
    SetSettings(ICSConstants::dataCollectionDoneSettings, std::string("false"));
    RegisterPeakShiftTask();
    UnRegisterBackgroundICS();
}

bool ICSHelper::IsACPowerConnected()
{
    return Zodado::Client::SDKs::KrelSDK::Helper::BatteryTestCommandHelper().GetACPowerStatus();
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
