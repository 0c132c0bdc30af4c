// The three background senders on the engine's pipe.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/JsonDataConversion.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaClientLibrary/Helpers/ICSEnginePipe.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Detached.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

using Norvik::AmporaClientLibrary::Helpers::ICSEnginePipe;

constexpr std::string_view kNever = "Never";
constexpr std::string_view kOnce = "Once";

void LogError(const std::exception& error) { Logging::WriteDebugLog("{0}", {error.what()}); }

} // namespace

// Sends "-enable" and acts on the reply: an empty one records "Never", "NA" or "N/A" leaves that
// record alone, and anything else is parsed as JSON into the weeks written to the firmware. A
// standard exception at any step turns the toggle setting off and is logged, so the awaiting
// caller does not see it.
Platform::Task<void> ICSHelper::CreateNamedPipeClient()
{
    try {
        // No reply at all and an empty reply are treated alike from here on.
        jsonfromWin32 = ICSEnginePipe::Exchange("-enable", true).value_or(std::string());
        if (jsonfromWin32.empty()) {
            SetSettings(ICSConstants::dataCollectionDoneSettings, std::string(kNever));
        } else if (jsonfromWin32 != "NA" && jsonfromWin32 != "N/A") {
            const JsonDataConversion conversion(jsonfromWin32);
            // With the in-process settings access each write has ended when
            // its task returns, before the week is read back below.
            if (LocalSettingIsTrue(ICSConstants::IHSSupported)) {
                // SetPowerValueForIHS takes no argument, so the parsed week is put in the member
                // first. The two features are tested separately, and a device with both gets both
                // writes.
                SetPeakValueForIHS = conversion.SetPeakValueForIHS;
                RunDetached(SetPowerValueForIHS(), "ICSHelper.SetPowerValueForIHS");
            }
            if (LocalSettingIsTrue(ICSConstants::ICSSupported)) {
                SetPeakValueForICS = conversion.SetPeakValueForICS;
                RunDetached(SetPowerValueForICS(), "ICSHelper.SetPowerValueForICS");
            }
            // The outcome rests on the week read back, not on the engine's reply alone.
            const bool set = co_await CheckIfICSIsSet();
            const std::string done = GetSettings(ICSConstants::dataCollectionDoneSettings);
            // Only "Never" or a false setting advances to "Once"; a value already beyond these is
            // not overwritten.
            if (set && (LocalSettingIsFalse(ICSConstants::dataCollectionDoneSettings) || done == kNever)) {
                SetSettings(ICSConstants::dataCollectionDoneSettings, std::string(kOnce));
            }
        }
    } catch (const std::exception& error) {
        SetSettings(ICSConstants::ICSToggleStatus, std::string("false"));
        LogError(error);
    }
    // Placed after the try block so that the mark is cleared after success, after "NA" and after a
    // logged error alike.
    SetSettings(ICSConstants::IsCommunicationOngoing, std::string("false"));
}

// The toggle goes to false only once the exchange has returned; if it throws, the setting keeps
// its value and the error is logged.
void ICSHelper::CreateNamedPipeClientOnDisablingICS()
{
    try {
        (void)ICSEnginePipe::Exchange("-disable", false, AmporaClientLibrary::Helpers::CommandNotice::Announced);
        SetSettings(ICSConstants::ICSToggleStatus, std::string("false"));
    } catch (const std::exception& error) {
        // The message is the argument, never the format: braces in it stay.
        LogError(error);
    }
}

// Discards the reply and changes no setting, unlike the other two senders.
void ICSHelper::ICSResetNamedPipeClient()
{
    try {
        (void)ICSEnginePipe::Exchange("-reset", false);
    } catch (const std::exception& error) {
        LogError(error);
    }
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
