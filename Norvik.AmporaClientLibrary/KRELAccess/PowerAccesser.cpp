/*
 * Moves settings between this object's fields and the settings access, as coroutines that send a
 * name, sometimes with a serialized record, and store the text or parsed reply. Two shared values
 * in CommonViewModel steer this: IsBraxisAccess selects the road, and so the command name or the
 * shape of the reply, while IsValidationFailure tells whether a document may be parsed. Document
 * exchanges that throw set that status to 10, whereas the quiet reads swallow errors and leave
 * their fields alone. Battery test records are copied from the settings access after a completed
 * run.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/Text.h"
#include "Platform/json/JsonRead.h"

#include <array>

namespace Norvik::AmporaClientLibrary::KRELAccess {

using Helpers::TextEncoding;
using Helpers::XmlHelper;
using ViewModel::CommonViewModel;
using C = PowerConstants;

namespace {

bool InProcess() { return CommonViewModel::IsBraxisAccess; }

// Must be asked after the exchange, since the request itself can change the status:
// SendMessageBraxis sets 1 when its probe answers false.
bool StatusAllowsParsing()
{
    const std::int32_t status = CommonViewModel::IsValidationFailure;
    return status == 0 || status == 6;
}

AppServiceAccess& Access() { return AppServiceAccess::Instance(); }

template <class T>
std::string Serialized(const T& record)
{
    return XmlHelper::SerializeToXmlString(record, TextEncoding::Utf8, true);
}

// One document exchange of a "status 10" operation: the road is read before
// `send`; `take` gets a reply the status allows parsing and the road.
template <class Send, class Take>
Platform::Task<void> ExchangeDocument(Send send, Take take)
{
    // Kept in a local because the shared flag could change while the exchange is suspended, and
    // the reply has to be parsed in the shape of the road that was in use at the start.
    const bool inProcess = InProcess();
    try {
        const std::string reply = co_await send();
        if (StatusAllowsParsing()) {
            take(reply, inProcess);
        }
    } catch (...) {
        // Errors of serializing, sending and parsing all end here. A record that fails to parse
        // leaves the old field in place, as the assignment comes after the parsing.
        CommonViewModel::IsValidationFailure = 10;
    }
}

// The peak-shift reply as the road sends it.
auto TakePeakShift(PowerAccesser& accesser)
{
    // Captures a bare reference; the shared pointer held by the calling coroutine keeps the object
    // there until the reply is taken.
    return [&accesser](const std::string& reply, bool inProcess) {
        if (inProcess) {
            accesser.GetPeakValue =
                XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutput>(reply);
        } else {
            accesser.GetPeakValueKrel =
                XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutputKrel>(reply);
        }
    };
}

// Only the in-process road's reply is read.
template <class Record>
auto TakeInProcess(std::optional<Record>& field)
{
    return [&field](const std::string& reply, bool inProcess) {
        if (inProcess) {
            field = XmlHelper::DeserializeFromXmlString<Record>(reply);
        }
    };
}

} // namespace

PowerAccesser::PowerAccesser() = default;

// Gives null, instead of throwing, for an object that no shared_ptr owns; its caller must then
// keep it alive until the task ends. The coroutines hold the result in a local so that it lasts
// across their suspensions.
std::shared_ptr<PowerAccesser> PowerAccesser::KeepAlive() { return weak_from_this().lock(); }

Platform::Task<void> PowerAccesser::GetPowerValue()
{
    const auto alive = KeepAlive();
    co_await ExchangeDocument([] { return Access().ServiceGetKrel(std::string(C::Peakshiftcommand)); },
                              TakePeakShift(*this));
}

Platform::Task<void> PowerAccesser::SetPowerValue()
{
    const auto alive = KeepAlive();
    // The record is serialized inside the send callback, and thus within the try block of
    // ExchangeDocument, so a serialization error also becomes status 10. A write is answered with
    // the value read back, which is why the reading handler fits here too.
    co_await ExchangeDocument(
        [this] { return Access().ServiceSetKrel(std::string(C::Peakshiftcommand), Serialized(SetPeakValue)); },
        TakePeakShift(*this));
}

Platform::Task<void> PowerAccesser::SetIntelligentSchedulerValue()
{
    const auto alive = KeepAlive();
    // The write is sent on either road, but on the other one its reply is dropped and GetICSValue
    // keeps its earlier record.
    co_await ExchangeDocument(
        [this] {
            return Access().ServiceSetKrel(std::string(C::IntelligentSchedulerCommand), Serialized(SetICSValue));
        },
        TakeInProcess(GetICSValue));
}

Platform::Task<void> PowerAccesser::SetIntelligentHibernateTimesValue()
{
    const auto alive = KeepAlive();
    co_await ExchangeDocument(
        [this] { return Access().ServiceSetKrel(std::string(C::KOVAIHSCommand), Serialized(SetIHSValue)); },
        TakeInProcess(GetIHSValue));
}

Platform::Task<void> PowerAccesser::GetBatteryInfoValue()
{
    const auto alive = KeepAlive();
    try {
        // The raw text is stored before the status is looked at, so it is replaced even when the
        // parsed record is not.
        BatteryInfoxml = co_await Access().ServiceExecuteKrel(std::string(C::Batterycommand));
        const std::int32_t status = CommonViewModel::IsValidationFailure;
        // Wider than StatusAllowsParsing: status 4, which validation gives when power control is
        // not enabled, does not stop the battery information from being parsed.
        if (status == 0 || status == 4 || status == 6) {
            GetBatteryInfoValueKrel = XmlHelper::DeserializeFromXmlString<
                Helpers::PowerControl::BatteryStatusXmlKrel::GetBatteryInfoTimesOutputKrel>(BatteryInfoxml);
        }
    } catch (...) {
        CommonViewModel::IsValidationFailure = 10;
    }
}

Platform::Task<void> PowerAccesser::GetBatteryChargeControlDetails()
{
    const auto alive = KeepAlive();
    // Each road has its own command name and its own field. An error is swallowed and leaves the
    // field with its previous text.
    try {
        if (InProcess()) {
            BatteryControlValue = co_await Access().ServiceGetKrel(std::string(C::BatteryChargeControlcommand));
        } else {
            BatteryControlValueKREL = co_await Access().ServiceGetKrel(std::string(C::BatteryChargeControlKrelcommand));
        }
    } catch (...) {
    }
}

// Errors of the exchange are not caught, so the caller must expect them as well as SettingRefused.
Platform::Task<void> PowerAccesser::SetBatteryChargeControl(std::string value)
{
    const auto alive = KeepAlive();
    const std::string_view name = InProcess() ? C::BatteryChargeControlcommand : C::BatteryChargeControlKrelcommand;
    // Stored before the comparison, so the field shows what the firmware answered even when the
    // refusal is thrown.
    SetBatteryControlValue = co_await Access().ServiceSetKrel(std::string(name), value);
    // Both roads answer a write with the value read back: empty, or the old one, when it was refused.
    if (SetBatteryControlValue != value) {
        throw SettingRefused("the firmware kept its battery health manager value instead of \"" + value + "\"");
    }
}

Platform::Task<void> PowerAccesser::SetDeviceMode(std::string value)
{
    const auto alive = KeepAlive();
    // Device mode is written only in process; on the other road the call ends without an error and
    // SetDeviceModeValue stays as it was.
    if (!InProcess()) {
        co_return;
    }
    SetDeviceModeValue = co_await Access().ServiceSetKrel(std::string(C::DeviceModeCommand), std::move(value));
}

namespace {

// An in-process read whose errors end it quietly.
Platform::Task<std::optional<std::string>> QuietRead(std::string_view name)
{
    // No value means that nothing was read, which differs from an empty reply: callers keep their
    // field in the first case and overwrite it with empty text in the second. The name is only a
    // view, so it must refer to text that outlives the task, as the constants passed here do.
    if (!InProcess()) {
        co_return std::nullopt;
    }
    try {
        co_return co_await Access().ServiceGetKrel(std::string(name));
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

Platform::Task<void> PowerAccesser::GetCurrentDeviceMode()
{
    const auto alive = KeepAlive();
    if (auto reply = co_await QuietRead(C::DeviceModeCommand)) {
        DeviceModeValue = std::move(*reply);
    }
}

Platform::Task<void> PowerAccesser::GetBatteryChemistry()
{
    const auto alive = KeepAlive();
    if (auto reply = co_await QuietRead(C::BatteryChemistrycommand)) {
        BatteryChemistryBraxis = std::move(*reply);
    }
}

Platform::Task<void> PowerAccesser::GetIHSValues()
{
    const auto alive = KeepAlive();
    if (auto reply = co_await QuietRead(C::KOVAIHSCommand)) {
        IHSValue = std::move(*reply);
    }
}

// The reply is dropped because the side effect is what counts: for this name SendMessageBraxis
// records "ICS_Supported".
Platform::Task<void> PowerAccesser::GetICSPlatformCheck() { (void)co_await QuietRead(C::IntelligentSchedulerCommand); }

// Run for its side effect as well, here the recorded "IHS_Supported".
Platform::Task<void> PowerAccesser::GetIHSPlatformCheck() { (void)co_await QuietRead(C::CheckKOVAIHSCommand); }

Platform::Task<bool> PowerAccesser::GetSystemBoardId()
{
    const auto reply = co_await QuietRead(C::SystemBoardIdCommand);
    // The comparison is exact and case-sensitive; a missing or empty reply gives false.
    co_return reply && !reply->empty() && *reply == "7D4B";
}

Platform::Task<bool> PowerAccesser::GetSystemControlFeatureByteSupport()
{
    const auto reply = co_await QuietRead(C::SystemControlFeatureByteCommand);
    if (!reply || reply->empty()) {
        co_return false;
    }
    // Lowering the reply makes "True" and "true" count alike; the in-process row already answers
    // in lower case.
    co_return Platform::ToLowerAscii(*reply) == "true";
}

Platform::Task<void> PowerAccesser::GetBatteryTestResult()
{
    const auto alive = KeepAlive();
    if (!InProcess()) {
        co_return;
    }
    try {
        BatteryTestResult = co_await Access().GetBatteryTest();
        // After an incomplete run the records and the health status keep their earlier values, and
        // only BatteryTestResult turns false.
        if (BatteryTestResult) {
            Access().GetBatteryTestValues(BatteryResults, BatteryProperties, BatteryVariables);
            // Has to follow the copy, since it reads the record that the copy has just filled.
            BatteryHealthStatus = BatteryResults.uiOverallTestResult;
        }
    } catch (...) {
    }
}

// Fetches the texts that the BIOS offers for the battery health manager, lists them and derives
// biosType from their wording. It is not a coroutine, so the calling thread is held until the
// query has answered.
void PowerAccesser::BiosBHMPossibleValues()
{
    using Zodado::Client::SDKs::WMISDK::WMIHelper;
    // Exact texts per wording generation, tested in this order.
    constexpr std::array<std::pair<std::string_view, std::int32_t>, 4> kGenerations{{
        {"Maximize my battery health", 1},
        {"Maximize Battery Health", 2},
        {"Maximize Battery Health Management", 3},
        {"Minimize My Battery Health Management", 3},
    }};
    try {
        const nlohmann::json values = Zodado::Client::SDKs::KrelSDK::Helper::Detail::RunOnWorkerAndWait([] {
            return WMIHelper::GetWmiPropertyMultiValuesAsync<nlohmann::json>(
                std::string("PossibleValues"), std::string(AppServiceAccess::szBIOSEnumerationWmiClass),
                std::string("Name=\"Battery Health Manager\""), std::string(AppServiceAccess::szKelmivoNameSpace));
        });
        // Tested before the list is cleared, so an unexpected answer leaves both the list and
        // biosType as they were.
        if (!values.is_array()) {
            return;
        }
        BHMPossibleValues.clear();
        auto consider = [&](const nlohmann::json& value) {
            const auto possible = ::Platform::JsonAs<std::string>(value);
            if (!possible) {
                return;
            }
            BHMPossibleValues.push_back(*possible);
            // The search goes on after a match, and later values can match again, so the last one
            // decides: the first text followed by the second gives 1 and then 2. Without a match
            // biosType is unchanged.
            for (const auto& [text, generation] : kGenerations) {
                if (*possible == text) {
                    biosType = generation;
                }
            }
        };
        for (const auto& element : values) {
            // Flattens one level of nesting, so [["a","b"],"c"] is taken as a, b, c.
            if (element.is_array()) {
                for (const auto& child : element) {
                    consider(child);
                }
            } else {
                consider(element);
            }
        }
    } catch (...) {
    }
}

bool PowerAccesser::GetPlatformNameOfDevice()
{
    if (!InProcess()) {
        return false;
    }
    try {
        AppServiceAccessHelper helper;
        return Access().GetModelNameOfDevice(helper);
    } catch (...) {
        return false;
    }
}

// Keeps the first answer, false included, to avoid repeating the model read. A first call while
// IsBraxisAccess is false stores false, so the road must be settled before it.
bool PowerAccesser::ModelNameValue()
{
    if (!modelNameValueCached_) {
        modelNameValue_ = GetPlatformNameOfDevice();
        modelNameValueCached_ = true;
    }
    return modelNameValue_;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
