// The in-process road: the rows the client library's dispatch answers alike,
// under this application's setting names, and the support flags it records.
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/BatteryChemistry.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Norvik::AmporaClient::KRELAccess {

using AmporaClientLibrary::PowerConstants;
using AmporaClientLibrary::KRELAccess::KrelDispatchResult;
using AmporaClientLibrary::KRELAccess::KrelSettingsDispatch;

namespace {

// This application's name of the support-bit query (the library names it
// "PowerControl.KOVAIHSSupport").
constexpr std::string_view kCheckKOVAIHS = "PowerControl.CheckKOVAIHS";

// The reads this application serves in process; other names answer "".
constexpr std::array<std::string_view, 12> kGetRows{
    "PowerControl.FastCharge",
    PowerConstants::DeviceModeCommand,
    PowerConstants::Peakshiftcommand,
    PowerConstants::IntelligentSchedulerCommand,
    PowerConstants::Batteryswitchthreshold,
    PowerConstants::Batterychargecommand,
    PowerConstants::BatteryInfocommand,
    PowerConstants::BatteryChemistrycommand,
    "PowerControl.PasswordEnabled",
    PowerConstants::BatteryChargeControlcommand,
    kCheckKOVAIHS,
    PowerConstants::KOVAIHSCommand,
};

// The writes; each is read back.
constexpr std::array<std::string_view, 7> kSetRows{
    PowerConstants::Peakshiftcommand,
    PowerConstants::DeviceModeCommand,
    "PowerControl.FastCharge",
    PowerConstants::BatteryChargeControlcommand,
    PowerConstants::Batteryswitchthreshold,
    PowerConstants::KOVAIHSCommand,
    PowerConstants::IntelligentSchedulerCommand,
};

// The comparison is exact and case-sensitive, so a name that differs only in case is not a row.
template <std::size_t N>
bool IsRow(const std::array<std::string_view, N>& rows, std::string_view name)
{
    return std::find(rows.begin(), rows.end(), name) != rows.end();
}

// Fetches a field the request cannot do without. An absent field throws invalid_argument, and
// since SendMessageBraxis catches nothing, the exception reaches its caller instead of becoming a
// reply.
std::string RequiredText(const Platform::ValueSet& message, std::string_view key)
{
    auto text = message.TextOf(key);
    if (!text) {
        throw std::invalid_argument("the settings request carries no \"" + std::string(key) + "\"");
    }
    return std::move(*text);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Flag(bool value) { return value ? "true" : "false"; }

} // namespace

// Answers one request by searching its "request" text, so "getKrel" may stand anywhere inside it.
// The three branches are separate ifs: a text holding two of the words runs both, and the later
// success overwrites Response. A null message, a get or set name outside the rows, or a failed
// dispatch leaves Response empty.
RequestReply AppServiceAccess::SendMessageBraxis(const Platform::ValueSet* message)
{
    RequestReply reply;
    if (message == nullptr) {
        return reply;
    }
    // Read ahead of the probe, so a message without a kind throws even when the capability is
    // missing.
    const std::string kind = RequiredText(*message, "request");
    // A failed probe sets status 1 and marks the reply, which lets the caller tell this case from
    // a request that merely gave an empty Response.
    if (!power_.IsCustomCapabilityAvailable()) {
        AppState::IsValidationFailure = 1;
        reply.IsCapabilityMissing = true;
        return reply;
    }
    if (Contains(kind, "getKrel")) {
        const std::string name = RequiredText(*message, "value");
        if (IsRow(kGetRows, name)) {
            // Only the dispatch receives the library's name; the flag checks below still compare
            // this application's spelling.
            const std::string_view row = name == kCheckKOVAIHS ? PowerConstants::CheckKOVAIHSCommand : name;
            // The callback supplies the chemistry of battery 0 through GetChemistry, which adds
            // its own access check.
            const KrelDispatchResult read = KrelSettingsDispatch::Get(
                power_, row, [this](std::string& chemistry) { return GetChemistry(0, chemistry); });
            if (read.succeeded) {
                reply.Response = read.reply;
            }
            // Three of the reads also record support. A failed read of DeviceModeCommand, for
            // example, stores "false" under SystemControlSupported while Response stays empty.
            if (name == PowerConstants::DeviceModeCommand) {
                SetSettings(std::string(PowerConstants::SystemControlSupported), Flag(read.succeeded));
            } else if (name == PowerConstants::IntelligentSchedulerCommand) {
                SetSettings(std::string("ICS_Supported"), Flag(read.succeeded));
            } else if (name == kCheckKOVAIHS) {
                // The support bit itself, as the library and the background tasks read it.
                SetSettings(std::string("IHS_Supported"),
                            read.succeeded ? Platform::ToLowerAscii(read.reply) : Flag(false));
            }
        }
    }
    if (Contains(kind, "setKrel")) {
        const std::string name = RequiredText(*message, "value");
        // The row check comes before setvalue is fetched: a name outside the set rows gets an
        // empty Response even without a setvalue, while a listed name without one throws.
        if (IsRow(kSetRows, name)) {
            const KrelDispatchResult written =
                KrelSettingsDispatch::Set(power_, name, RequiredText(*message, "setvalue"));
            if (written.succeeded) {
                reply.Response = written.reply;
            }
        }
    }
    if (Contains(kind, "executeKrel")) {
        const std::string name = RequiredText(*message, "value");
        // Execution consults no row list here; the dispatch decides by itself which names succeed.
        const KrelDispatchResult run = KrelSettingsDispatch::Execute(power_, name);
        if (run.succeeded) {
            reply.Response = run.reply;
        }
    }
    return reply;
}

// Returns false both when IsBraxisAccess is off and when the library's reader throws, so no
// exception passes into the dispatch.
bool AppServiceAccess::GetChemistry(std::int32_t batteryIndex, std::string& chemistry)
{
    if (!AppState::IsBraxisAccess) {
        return false;
    }
    try {
        return AmporaClientLibrary::KRELAccess::ReadBatteryChemistry(batteryIndex, chemistry);
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::AmporaClient::KRELAccess
