// The in-process road of the settings access.
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/BatteryChemistry.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaClientLibrary::KRELAccess {

using ViewModel::CommonViewModel;

namespace {

std::string TextOf(const Platform::ValueSet& message, std::string_view key)
{
    return message.TextOf(key).value_or(std::string());
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }


} // namespace

// Answers a request within this process. The kind is matched by substring and the three branches
// are not exclusive: a kind holding both "getKrel" and "setKrel" runs both, and a later reply
// replaces an earlier one. A null request returns empty text before the power object is used.
std::string AppServiceAccess::SendMessageBraxis(const Platform::ValueSet* request)
{
    using C = PowerConstants;
    std::string reply;
    if (request == nullptr) {
        return reply;
    }
    const std::string kind = TextOf(*request, "request");
    const PowerControl& power = braxisPowerInstance();
    // A probe that fails with an error fails the request and leaves the status.
    if (!power.ProbeCustomCapability()) {
        // The same status that ValidateAmpora gives for code "1", so callers see one meaning for a
        // failed capability probe.
        CommonViewModel::IsValidationFailure = 1;
        return {};
    }
    if (Contains(kind, "getKrel")) {
        const std::string name = TextOf(*request, "value");
        // The chemistry is not a power-control command, so it is passed in as a callback;
        // GetChemistry adds the check of the road, and index 0 picks the battery.
        const KrelDispatchResult read = KrelSettingsDispatch::Get(
            power, name, [this](std::string& chemistry) { return GetChemistry(0, chemistry); });
        if (read.served) {
            reply = read.reply;
        }
        // Some reads double as support checks, and their outcome is recorded besides the reply.
        // Device mode and scheduler record whether the command succeeded, while the IHS check
        // records its answer: a successful "False" is stored as "false".
        if (name == C::DeviceModeCommand) {
            SetSettings(std::string(C::SystemControlSupported), std::string(read.succeeded ? "true" : "false"));
        } else if (name == C::IntelligentSchedulerCommand) {
            SetSettings(std::string("ICS_Supported"), std::string(read.succeeded ? "true" : "false"));
        } else if (name == C::CheckKOVAIHSCommand) {
            SetSettings(std::string("IHS_Supported"), read.succeeded ? Platform::ToLowerAscii(read.reply) : std::string("false"));
        } else if (name == C::BatteryChargeControlcommand) {
            IsBHMSupported = read.succeeded;
        }
    }
    if (Contains(kind, "setKrel")) {
        const KrelDispatchResult written =
            KrelSettingsDispatch::Set(power, TextOf(*request, "value"), TextOf(*request, "setvalue"));
        if (written.served) {
            reply = written.reply;
        }
    }
    if (Contains(kind, "executeKrel")) {
        const KrelDispatchResult run = KrelSettingsDispatch::Execute(power, TextOf(*request, "value"));
        // Tests success rather than a matched name, so a failed run leaves the reply as it was.
        if (run.succeeded) {
            reply = run.reply;
        }
    }
    return reply;
}

bool AppServiceAccess::GetChemistry(std::int32_t batteryIndex, std::string& chemistry)
{
    if (!CommonViewModel::IsBraxisAccess) {
        return false;
    }
    return ReadBatteryChemistry(batteryIndex, chemistry);
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
