/*
 * Turns named get and set requests into KREL commands within the process. ServiceGetKrel and
 * ServiceSetKrel pack their arguments into a ValueSet, SendRequest probes the capability, and
 * SendMessageBraxis finds the name in a fixed table and runs the command on the one shared command
 * object. The table decides which direction a name allows, how its new value is read and which
 * name the shared dispatch is given. Most failures come back as an empty reply, so a caller cannot
 * tell a closed road from a refused name or a failed command.
 */
#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"

#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/core/ProcessReset.h"

#include <array>
#include <optional>
#include <variant>

namespace Norvik::AmporaBackgroundTask::BraxisAccess {

namespace {

using Norvik::AmporaClientLibrary::PowerConstants;
using Norvik::AmporaClientLibrary::KRELAccess::KrelDispatchResult;
using Norvik::AmporaClientLibrary::KRELAccess::KrelSettingsDispatch;
using Helpers::Logging;

// None makes a setting read-only: SendMessageBraxis refuses its "setKrel". Text passes on
// unchanged, while Integer and Boolean are parsed and written out again in one uniform form.
enum class SetValueKind { None, Text, Integer, Boolean };

// The background rows: which requests each name takes, how its "setvalue"
// reads, and the name the shared dispatch knows it by.
struct Row {
    std::string_view name;
    // False refuses "getKrel" for the name with the empty reply.
    bool get;
    SetValueKind set;
    // Differs from the request name where the dispatch knows the setting by another constant, as
    // in the battery charge row below.
    std::string_view dispatchName;
};

constexpr std::string_view kFastCharge = "PowerControl.FastCharge";
constexpr std::string_view kPasswordEnabled = "PowerControl.PasswordEnabled";

// The array size must match the list: a larger one would add a row with an empty name, which a
// request without "value" would then find.
constexpr std::array<Row, 8> kRows{{
    {PowerConstants::Peakshiftcommand, true, SetValueKind::Text, PowerConstants::Peakshiftcommand},
    {PowerConstants::IntelligentSchedulerCommand, true, SetValueKind::Text,
     PowerConstants::IntelligentSchedulerCommand},
    {PowerConstants::KOVAIHSCommand, true, SetValueKind::Text, PowerConstants::KOVAIHSCommand},
    {PowerConstants::Batteryswitchthreshold, true, SetValueKind::Integer, PowerConstants::Batteryswitchthreshold},
    {PowerConstants::Batterychargecommand, true, SetValueKind::Text, PowerConstants::BatteryChargeControlcommand},
    {kFastCharge, true, SetValueKind::Boolean, kFastCharge},
    {kPasswordEnabled, true, SetValueKind::None, kPasswordEnabled},
    {PowerConstants::DeviceModeCommand, false, SetValueKind::Integer, PowerConstants::DeviceModeCommand},
}};

// The compare is exact, case included. The pointer leads into the constant table, so it stays
// valid for the whole process.
const Row* FindRow(std::string_view name)
{
    for (const Row& row : kRows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<std::string> TextOf(const Platform::ValueSet& message, std::string_view key)
{
    return message.TextOf(key);
}

// The "setvalue" as the dispatch takes it; a value of the wrong form throws
// here, before any command is sent.
std::string ReadSetValue(const Platform::ValueSet& message, SetValueKind kind)
{
    // A missing "setvalue" is treated by kind: Integer hands empty text to the parser, Boolean
    // becomes false without parsing, and Text becomes the empty string.
    const auto text = TextOf(message, "setvalue");
    switch (kind) {
    case SetValueKind::Integer:
        return std::to_string(KrelSettingsDispatch::ParseDecimal(text.value_or(std::string())));
    case SetValueKind::Boolean:
        return KrelSettingsDispatch::BooleanText(text && KrelSettingsDispatch::ParseBoolean(*text));
    case SetValueKind::Text:
    case SetValueKind::None:
        break;
    }
    return text.value_or(std::string());
}

// A command that raises counts as one that failed.
template <class Command>
KrelDispatchResult Guarded(Command command)
{
    try {
        return command();
    } catch (...) {
        return {true, false, {}};
    }
}

// Only the scheduler row writes a line. Nothing separates name and outcome, so a successful read
// gives "Get - ", the name and "True" run together.
void LogSchedulerOutcome(std::string_view prefix, const Row& row, bool succeeded)
{
    if (row.name == PowerConstants::IntelligentSchedulerCommand) {
        Logging::WriteDebugLog("{0}", {std::string(prefix) + std::string(row.name) + (succeeded ? "True" : "False")});
    }
}

// The comma expression gives the constant a value, so the registration runs during static
// initialization. The instance itself is made only when it is first asked for, not here.
const bool g_accessReset = (Platform::RegisterProcessReset([] { AppServiceAccess::Instance().ResetForTest(); }), true);

} // namespace

AppServiceAccess& AppServiceAccess::Instance()
{
    static AppServiceAccess instance;
    return instance;
}

void AppServiceAccess::IsBraxisAvailable()
{
    // While the flag is false each call probes again; once true, the probe is skipped. SendRequest
    // does not consult the flag.
    if (!IsBraxisInteraction) {
        IsBraxisInteraction = braxisPowerInstance.IsCustomCapabilityAvailable();
    }
}

Platform::Task<std::string> AppServiceAccess::ServiceGetKrel(std::string name)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("getKrel"));
    request.Insert("value", std::move(name));
    co_return co_await SendRequest(std::move(request));
}

Platform::Task<std::string> AppServiceAccess::ServiceSetKrel(std::string name, std::string value)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("setKrel"));
    // "value" carries the setting's name and "setvalue" its new content, the keys
    // SendMessageBraxis looks up.
    request.Insert("value", std::move(name));
    request.Insert("setvalue", std::move(value));
    co_return co_await SendRequest(std::move(request));
}

Platform::Task<std::string> AppServiceAccess::SendRequest(Platform::ValueSet request)
{
    if (!braxisPowerInstance.IsCustomCapabilityAvailable()) {
        co_return std::string();
    }
    // The request lives in this coroutine's frame, so the pointer holds for the whole synchronous
    // call. An exception from reading "setvalue" leaves through the returned task.
    co_return SendMessageBraxis(&request);
}

std::string AppServiceAccess::SendMessageBraxis(const Platform::ValueSet* request)
{
    if (request == nullptr) {
        return {};
    }
    const std::string kind = TextOf(*request, "request").value_or(std::string());
    const Row* row = FindRow(TextOf(*request, "value").value_or(std::string()));
    if (row == nullptr) {
        return {};
    }
    const PowerControl& power = braxisPowerInstance;
    if (kind == "getKrel") {
        if (!row->get) {
            return {};
        }
        const KrelDispatchResult read = Guarded([&] { return KrelSettingsDispatch::Get(power, row->dispatchName, {}); });
        LogSchedulerOutcome("Get - ", *row, read.succeeded);
        return read.succeeded ? read.reply : std::string();
    }
    if (kind == "setKrel") {
        if (row->set == SetValueKind::None) {
            return {};
        }
        // Stands outside Guarded on purpose: inside it, a malformed value would turn into an
        // ordinary failed command instead of reaching the caller.
        const std::string setvalue = ReadSetValue(*request, row->set);
        if (row->name == PowerConstants::IntelligentSchedulerCommand) {
            // Its log line tells the change's outcome; the read-back writes none.
            bool changed = false;
            try {
                // The scheduler is written directly instead of through KrelSettingsDispatch::Set,
                // and the reply is then read back from the firmware. If that read fails, the reply
                // is empty although the change has been made.
                changed = power.SetIntelligentChargeScheduler(setvalue);
            } catch (...) {
            }
            LogSchedulerOutcome("Set - ", *row, changed);
            if (!changed) {
                return {};
            }
            const KrelDispatchResult read =
                Guarded([&] { return KrelSettingsDispatch::Get(power, row->dispatchName, {}); });
            return read.succeeded ? read.reply : std::string();
        }
        const KrelDispatchResult written =
            Guarded([&] { return KrelSettingsDispatch::Set(power, row->dispatchName, setvalue); });
        return written.succeeded ? written.reply : std::string();
    }
    return {};
}

} // namespace Norvik::AmporaBackgroundTask::BraxisAccess
