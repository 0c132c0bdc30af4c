/*
 * Reads and writes monitor controls such as brightness, volume and display mode for the page, and
 * handles the night mode schedule. A control travels through the OSD plug-in or over DDC, and for
 * the page's control keys UsesOsdPath helps to choose by display and code. GetData, SetData and
 * Call look names up in tables and share one selected display, where 0 stands for the control
 * display. Values that the plug-ins announce come back as events, which OnDataEvent filters and
 * PublishVcp sends to the page.
 */
#include "Vistrel/ui/viewmodels/OSD_VM.h"

#include "Vistrel/core/detection/ListedAdapter.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/DisplayModeItems.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"

#include "Platform/core/Clock.h"
#include "Platform/core/WholeNumber.h"

#include <algorithm>
#include <optional>

namespace Lumira {

namespace {

constexpr std::string_view VcpPrefix = "vcp";
constexpr std::string_view CapPrefix = "cap";
constexpr std::string_view HdrPrefix = "display.hdr";
constexpr std::string_view ControlDisplayChanged = "control_disp_changed";
constexpr std::string_view DdcSync = "ddc_sync";
constexpr std::int32_t LblDisplayMode = 7;
constexpr std::uint16_t FirstRunDisplayMode = 10;
constexpr std::uint16_t KeptDisplayMode = 13;

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A key that names a control code: "vcp<N>" reads or writes the code,
// "cap<N>" lists its allowed values. N is read as the C library reads it
// (blanks, a sign, the leading digits), 0 without digits and the nearest
// 32-bit limit past the range.
struct ControlKey {
    enum class Kind { Value, Capabilities };
    Kind kind;
    std::int32_t code;
};

std::optional<ControlKey> ReadControlKey(std::string_view key)
{
    // "vcp16" gives Value with code 16 and "cap20" Capabilities with code 20. Whatever follows the
    // prefix is accepted, and GetData and SetData come here before their tables, so a table key
    // must not begin with "vcp" or "cap".
    for (const auto& [prefix, kind] : {std::pair{VcpPrefix, ControlKey::Kind::Value},
                                       std::pair{CapPrefix, ControlKey::Kind::Capabilities}}) {
        if (StartsWith(key, prefix)) {
            return ControlKey{kind, Platform::ReadLeadingWholeNumber(key.substr(prefix.size())).value};
        }
    }
    return std::nullopt;
}

// The numbers of a comma list ("16,18"); none when a piece is no number.
std::optional<std::vector<std::int32_t>> NumberList(std::string_view text)
{
    std::vector<std::int32_t> list;
    for (const std::string& piece : SplitList(text)) {
        const auto value = Platform::ReadLeadingWholeNumber(piece).Exact();
        // One bad piece rejects the whole list, so a command acts on all the numbers it was given
        // or on none.
        if (!value) {
            return std::nullopt;
        }
        list.push_back(*value);
    }
    return list;
}

// Codes are narrowed to one byte on the OSD path. This test has to come before the cast, which
// would turn 256 into 0 and address another control.
bool IsMonitorCode(std::int32_t code) { return code >= 0 && code <= 0xFF; }

// The same guard for values, which are narrowed to 16 bits: 65536 would arrive as 0.
bool IsMonitorValue(std::int32_t value) { return value >= 0 && value <= 0xFFFF; }

std::string YesNo(bool yes) { return yes ? "1" : "0"; }

std::int32_t CalibratedFromType(MonitorType type, bool withType8)
{
    // The numbers are what the page receives. withType8 matters to the laptop panel alone, which
    // is 3 with it and 0, the same as an unknown type, without it.
    switch (type) {
    case MonitorType::ExcludedPlatformPanel:
        return 2;
    case MonitorType::SupportedPlatformPanel:
        return 1;
    case MonitorType::CalibratedLaptopPanel:
        return withType8 ? 3 : 0;
    case MonitorType::ProductAdapterPanel:
        return 4;
    default:
        return 0;
    }
}

} // namespace

OSD_VM::OSD_VM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter), product_(product)
{
    SetName("osd");
    if (product != nullptr) {
        osd_ = PluginAs<IOsd>(product, PluginIds::Osd);
        displays_ = PluginAs<IDisplay>(product, PluginIds::Displays);
        // The plug-in's plain pointer is kept beside its IDdc form because DdcReady asks it for
        // its state and Night for another interface.
        ddcPlugin_ = product->GetPlugin(PluginIds::Ddc);
        ddc_ = dynamic_cast<IDdc*>(ddcPlugin_);
    }
    // Selection and brightness tick are both used by the event handlers, so they are set before
    // the listeners are registered below.
    selectedDisplay_.store(displays_ != nullptr ? displays_->GetCurrentDisplay() : 0);
    // Brightness events of the first moments are echoes too.
    lastBrightnessWriteTick_.store(Platform::GetClock().TickCount32());
    if (product != nullptr) {
        for (PluginID id : {PluginIds::Osd, PluginIds::Ddc, PluginIds::Displays}) {
            Listener().ListenTyped(product, id, static_cast<IDataEvent*>(this));
        }
        // The DDC plug-in is registered a second time, for its state changes, which arrive in
        // OnPluginState and not in OnDataEvent.
        Listener().ListenTyped(product, PluginIds::Ddc, static_cast<IPluginEvent*>(this));
    }
}

OSD_VM::~OSD_VM()
{
    // No event may reach the view model while it is being taken apart.
    if (GetProduct() != nullptr) {
        Listener().UnlistenAll();
    }
}

DisplayProbe OSD_VM::Probe() const
{
    // Gathers the plug-in pointers that the hardware questions need. It is built anew for each
    // question, and its pointers are null where the product lacks the plug-in.
    DisplayProbe probe;
    probe.display = displays_;
    probe.ddc = ddc_;
    probe.ddcPlugin = ddcPlugin_;
    return probe;
}

std::uint32_t OSD_VM::ControlDisplay() const { return displays_ != nullptr ? displays_->GetCurrentDisplay() : 0; }

// Display 0 is a placeholder for the control display and is looked up at each use, so it follows a
// later change of that display.
std::uint32_t OSD_VM::Resolved(std::uint32_t display) const { return display != 0 ? display : ControlDisplay(); }

std::uint32_t OSD_VM::DisplayNumber(std::uint32_t display) const
{
    return displays_ != nullptr ? displays_->GetDisplayNumber(display) : 0;
}

bool OSD_VM::IsAllInOneAt(std::uint32_t display) const
{
    return TestSystemInfo::IsAllInOneDisplayAt(Probe(), Resolved(display));
}

bool OSD_VM::UsesOsdPath(std::uint32_t display, std::int32_t code) const
{
    // On an all-in-one display every code goes through the OSD plug-in. Elsewhere that way is open
    // to volume and mute alone, and then if the machine or its product display is one of the kinds
    // tested below.
    if (IsAllInOneAt(display)) {
        return true;
    }
    if (code != VcpCode::Volume && code != VcpCode::Mute) {
        return false;
    }
    // The tests below look at the product display and not at the display passed in.
    const std::uint32_t product = TestSystemInfo::GetProductDisplayIndex(Probe());
    return TestSystemInfo::HasType8Adapter() || TestSystemInfo::IsTessupSystem() ||
           TestSystemInfo::IsMarloDisplayAt(product) || TestSystemInfo::IsMarloMonitorAt(product);
}

bool OSD_VM::DdcReady() const { return ddcPlugin_ != nullptr && ddcPlugin_->GetState() == IPlugin::Ready; }

// Null when the plug-in is missing and also when it has no schedule, since dynamic_cast passes a
// null pointer through. Callers test for it.
INightModeSchedule* OSD_VM::Night() const { return dynamic_cast<INightModeSchedule*>(ddcPlugin_); }

bool OSD_VM::SupportedValues(bool throughOsd, std::uint32_t display, std::int32_t code,
                             std::vector<std::int32_t>& values) const
{
    // There are three outcomes: false for an unsupported code, true with a list for a control with
    // fixed steps, and true with an empty list for one without listed values. Callers tell the
    // last two apart by values.empty(), so an old list must not survive here.
    values.clear();
    if (!IsMonitorCode(code)) {
        return false;
    }
    if (throughOsd) {
        std::vector<std::uint16_t> listed;
        if (osd_ == nullptr || !osd_->GetSupportedValues(display, static_cast<std::uint8_t>(code), listed)) {
            return false;
        }
        // The OSD plug-in lists 16-bit values; they are widened so that both ways give callers the
        // same type.
        values.assign(listed.begin(), listed.end());
        return true;
    }
    return ddc_ != nullptr && ddc_->GetSupportedValues(display, code, &values);
}

std::string OSD_VM::ReadControl(std::uint32_t display, std::int32_t code, bool throughOsd) const
{
    JsonHelper json{"osd.vcp" + std::to_string(code)};
    json.AddInt("disp", static_cast<std::int32_t>(DisplayNumber(display)));
    std::vector<std::int32_t> values;
    // True also proves that the plug-in of the chosen way is there, which is why osd_ and ddc_ are
    // used below without another test.
    const bool supported = SupportedValues(throughOsd, display, code, values);
    json.AddInt("supported", supported ? 1 : 0);
    if (supported) {
        // A read that fails leaves zeros; the panel's brightness is filled but answered false.
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        if (throughOsd) {
            std::uint16_t low = 0;
            std::uint16_t high = 0;
            std::uint16_t now = 0;
            static_cast<void>(osd_->GetValue(display, static_cast<std::uint8_t>(code), low, high, now));
            minimum = low;
            maximum = high;
            current = now;
        } else {
            static_cast<void>(ddc_->GetVCP(display, code, minimum, maximum, current));
        }
        json.AddInt("value", current);
        // A control with listed values is sent with its choices, another with its range. A display
        // mode control gets "names" in addition to "values".
        if (!values.empty()) {
            // Has to run before the list is moved away on the next line.
            AddModeNames(json, display, code, values);
            json.AddIntList("values", std::move(values));
        } else {
            json.AddInt("min", minimum);
            json.AddInt("max", maximum);
        }
    }
    return json.ToString();
}

void OSD_VM::AddModeNames(JsonHelper& json, std::uint32_t display, std::int32_t code,
                          const std::vector<std::int32_t>& values) const
{
    if (code != VcpCode::DisplayMode) {
        return;
    }
    const DisplayProbe probe = Probe();
    std::vector<std::string> names;
    for (const std::int32_t value : values) {
        // Names and values are matched by position, so a value that can't be a mode gets an empty
        // name and is not left out.
        names.push_back(IsMonitorValue(value) ? DisplayModeName(probe, Resolved(display), static_cast<std::uint16_t>(value))
                                              : std::string());
    }
    json.AddArray("names", std::move(names));
}

std::string OSD_VM::ReadLutOnly() const
{
    auto* colour = PluginAs<IColorControl3dLutOnly>(product_, PluginIds::ColorModes);
    JsonHelper json{"osd.vcp" + std::to_string(VcpCode::LutOnly)};
    json.AddInt("disp", static_cast<std::int32_t>(DisplayNumber(SelectedDisplay())));
    json.AddInt("supported", 1);
    // Without the colour plug-in the answer is 0. The other fields are fixed because no monitor is
    // asked.
    json.AddInt("value", colour != nullptr && !colour->Is3DLutSupported() ? 1 : 0);
    json.AddInt("min", 0);
    json.AddInt("max", 1);
    return json.ToString();
}

std::string OSD_VM::ReadCapabilities(std::string_view key, std::int32_t code) const
{
    const std::uint32_t display = SelectedDisplay();
    std::vector<std::int32_t> values;
    // Unlike ReadValue, this asks for the selected display on the supported platform too.
    const bool supported = SupportedValues(UsesOsdPath(display, code), display, code, values);
    JsonHelper json{"osd." + std::string(key)};
    json.AddInt("supported", supported ? 1 : 0);
    // A code that is supported but has no list is answered with "supported" 1 and no "values", so
    // the page can't rely on the list being there.
    if (!values.empty()) {
        json.AddIntList("values", std::move(values));
    }
    return json.ToString();
}

bool OSD_VM::NightModeJson(std::string& out) const
{
    JsonHelper json{"ddc.night_mode"};
    INightModeSchedule* night = Night();
    std::vector<std::int32_t> values;
    const std::int32_t imp = night != nullptr ? night->IsDisplayKnown(0) : 0;
    // The schedule counts as supported here when it offers at least one value for display 0. The
    // selected display plays no part in night mode.
    if (night != nullptr && night->GetNightModeValues(0, values) > 0) {
        json.AddInt("supported", 1);
        json.AddInt("value", night->GetNightMode(0));
        json.AddIntList("values", std::move(values));
    } else {
        json.AddInt("supported", 0);
        json.AddInt("value", 0);
    }
    // Sent in both cases, and 0 when there is no schedule to ask.
    json.AddInt("imp", imp);
    out = json.ToString();
    return true;
}

bool OSD_VM::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"calibrated_mode", &OSD_VM::CalibratedModeJson},
        {"calibrated_system", &OSD_VM::CalibratedSystemJson},
        {"supported", &OSD_VM::SupportedJson},
        {"night_mode", &OSD_VM::NightModeJson},
        {"night_schedule_on", &OSD_VM::NightScheduleOnJson},
        {"night_schedule_begin", &OSD_VM::NightBeginJson},
        {"night_schedule_end", &OSD_VM::NightEndJson},
    };
    out.clear();
    // Control keys come before the table and are answered true even for an unsupported code; the
    // "supported" field in the text carries that news.
    if (const auto control = ReadControlKey(key)) {
        out = control->kind == ControlKey::Kind::Value ? ReadValue(control->code)
                                                       : ReadCapabilities(key, control->code);
        return true;
    }
    const Getter* get = FindKey(Getters, key);
    return get != nullptr && (this->**get)(out);
}

std::string OSD_VM::ReadValue(std::int32_t code) const
{
    // Handled before a display is chosen, because this code belongs to no monitor.
    if (code == VcpCode::LutOnly) {
        return ReadLutOnly();
    }
    // On the supported platform the product display answers, whatever the page selected.
    // WriteControl makes the same choice, and the two have to stay in step.
    if (TestSystemInfo::IsSupportedPlatform()) {
        return ReadControl(TestSystemInfo::GetProductDisplayIndex(Probe()), code, true);
    }
    const std::uint32_t display = SelectedDisplay();
    return ReadControl(display, code, UsesOsdPath(display, code));
}

std::string OSD_VM::CalibratedJson(std::string_view name, MonitorType type, bool withType8) const
{
    JsonHelper json{std::string(name)};
    json.AddInt("supported", 1);
    json.AddInt("value", CalibratedFromType(type, withType8));
    return json.ToString();
}

bool OSD_VM::CalibratedModeJson(std::string& out) const
{
    const DisplayProbe probe = Probe();
    out = CalibratedJson("osd.calibrated_mode",
                         TestSystemInfo::GetMonitorType(probe, TestSystemInfo::GetProductDisplayIndex(probe)), true);
    return true;
}

bool OSD_VM::CalibratedSystemJson(std::string& out) const
{
    // The active monitor's type, with the laptop panel reported as 0, so the two calibrated keys
    // can differ on the same machine.
    out = CalibratedJson("osd.calibrated_system", TestSystemInfo::GetActiveMonitorType(Probe()), false);
    return true;
}

bool OSD_VM::SupportedJson(std::string& out) const
{
    // The plug-in must be ready even for an all-in-one display. The null list asks whether the
    // code is supported without fetching its values.
    const bool supported = DdcReady() && (IsAllInOneAt(SelectedDisplay()) ||
                                          (ddc_ != nullptr && ddc_->GetSupportedValues(0, VcpCode::VcpVersion, nullptr)));
    JsonHelper json{"ddc.supported"};
    json.AddInt("supported", 1);
    // The result is in "value"; "supported" is a fixed 1 here.
    json.AddInt("value", supported ? 1 : 0);
    out = json.ToString();
    return true;
}

bool OSD_VM::NightScheduleOnJson(std::string& out) const
{
    INightModeSchedule* night = Night();
    JsonHelper json{"ddc.night_schedule_on"};
    json.AddInt("value", night != nullptr && night->IsEnabled() ? 1 : 0);
    // A missing schedule gives a full answer with both fields 0, while the begin and end times are
    // declined in that case.
    json.AddInt("supported", night != nullptr ? 1 : 0);
    out = json.ToString();
    return true;
}

bool OSD_VM::NightBeginJson(std::string& out) const { return NightTimeJson(true, out); }

bool OSD_VM::NightEndJson(std::string& out) const { return NightTimeJson(false, out); }

bool OSD_VM::NightTimeJson(bool begin, std::string& out) const
{
    INightModeSchedule* night = Night();
    // The false return leaves the empty text that GetData prepared.
    if (night == nullptr) {
        return false;
    }
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    if (begin) {
        night->GetBeginTime(hour, minute);
    } else {
        night->GetEndTime(hour, minute);
    }
    JsonHelper json{begin ? "ddc.night_schedule_begin" : "ddc.night_schedule_end"};
    json.AddInt("hour", hour);
    json.AddInt("minute", minute);
    out = json.ToString();
    return true;
}

bool OSD_VM::Allows(bool throughOsd, std::uint32_t display, std::int32_t code, std::int32_t value) const
{
    if (code == VcpCode::Brightness) {
        return true; // the brightness control takes any percent and picks its nearest step
    }
    std::vector<std::int32_t> values;
    // A value is refused when a list is known and lacks it: with 15, 17 and 18 listed, 17 passes
    // and 16 does not. An unsupported code or an empty list passes, as there is nothing to compare
    // with.
    return !SupportedValues(throughOsd, display, code, values) || values.empty() ||
           std::find(values.begin(), values.end(), value) != values.end();
}

bool OSD_VM::WriteControl(std::int32_t code, std::int32_t value)
{
    // Where reads answer for the product display, writes go there too: the
    // page changes the control it was shown.
    const bool productOnly = TestSystemInfo::IsSupportedPlatform();
    const std::uint32_t display = productOnly ? TestSystemInfo::GetProductDisplayIndex(Probe()) : SelectedDisplay();
    const bool throughOsd = productOnly || UsesOsdPath(display, code);
    // Checked on the same way that the write will take, since the two plug-ins can list different
    // values.
    if (!Allows(throughOsd, display, code, value)) {
        return false;
    }
    if (throughOsd) {
        if (osd_ == nullptr) {
            return false;
        }
        // The casts lose nothing because WriteValue has already tested code and value against
        // their ranges.
        static_cast<void>(osd_->SetValueAsync(display, static_cast<std::uint8_t>(code),
                                              static_cast<std::uint16_t>(value)));
        if (code == VcpCode::Brightness) {
            // Starts the time window in which IsBrightnessEcho holds brightness events back, so
            // the page's slider isn't moved by its own write.
            lastBrightnessWriteTick_.store(Platform::GetClock().TickCount32());
            return true;
        }
    } else {
        if (ddc_ == nullptr) {
            return false;
        }
        // Not waited for: the events that follow show what the monitor took.
        static_cast<void>(ddc_->SetVCP(display, code, value, nullptr));
    }
    // A factory reset sent as a plain control write has to clear the warning just as the "reset"
    // command does.
    if (code == VcpCode::RestoreFactoryDefaults) {
        ClearHdmiWarning();
    }
    return true;
}

bool OSD_VM::WriteLutOnly(std::int32_t value)
{
    // Both plug-ins are needed before the first step, so a missing one stops the write before
    // anything is reported or changed.
    auto* service = PluginAs<IZentuService>(product_, PluginIds::DisplayService);
    if (service == nullptr || osd_ == nullptr) {
        return false;
    }
    // The pseudo control reaches no monitor: only its own steps run.
    static_cast<void>(service->ReportFirstRun(value == 0 ? 1 : 0));
    const std::uint32_t display = SelectedDisplay();
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t mode = 0;
    // The current mode is read before the writes below, because one of them depends on it and the
    // first-run step writes it back.
    static_cast<void>(osd_->GetValue(display, VcpCode::DisplayMode, minimum, maximum, mode));
    if (value != 0) {
        static_cast<void>(
            osd_->SetValueAsync(display, VcpCode::DisplayMode, mode == KeptDisplayMode ? KeptDisplayMode : 0));
    }
    if (auto* storage = dynamic_cast<IStorage*>(product_)) {
        // Runs while the stored flag is 1. The flag is set to 0 before the mode is switched, so
        // the next write skips this block.
        if (storage->GetDword(IStorage::UserHive, FirstRunValue, 1, {}) == 1) {
            static_cast<void>(storage->SetDword(IStorage::UserHive, FirstRunValue, 0, {}));
            static_cast<void>(osd_->SetValueAsync(display, VcpCode::DisplayMode, FirstRunDisplayMode));
            // The order of the two requests matters: first FirstRunDisplayMode, then back to the
            // mode read above.
            static_cast<void>(osd_->SetValueAsync(display, VcpCode::DisplayMode, mode));
        }
    }
    // The power dialog's job: it names the dialog and opens nothing.
    if (auto* executor = dynamic_cast<IExecute*>(product_)) {
        auto job = std::make_shared<ActionJob>([](ActionJob&, JobResult&, IWorkToken*) {});
        static_cast<void>(executor->ExecuteOnUi(Delegate(job), nullptr, PostKind::Priority));
    }
    return true;
}

bool OSD_VM::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Setter> Setters[] = {
        {"night_mode", &OSD_VM::SetNightModeValue},
        {"night_schedule_on", &OSD_VM::EnableScheduleValue},
    };
    // As the C library converts it: a value without a number is 0.
    const std::int32_t number = Platform::ReadLeadingWholeNumber(value).value;
    if (const auto control = ReadControlKey(key)) {
        // A "cap" key can be read but not written, so it is declined here and not looked up in the
        // table.
        return control->kind == ControlKey::Kind::Value && WriteValue(control->code, number);
    }
    const Setter* set = FindKey(Setters, key);
    return set != nullptr && (this->**set)(number);
}

bool OSD_VM::WriteValue(std::int32_t code, std::int32_t value)
{
    // The value's range holds for the pseudo control too. That control is then picked out before
    // the code's range is tested, so its number need not be a monitor code.
    if (!IsMonitorValue(value)) {
        return false;
    }
    if (code == VcpCode::LutOnly) {
        return WriteLutOnly(value);
    }
    return IsMonitorCode(code) && WriteControl(code, value);
}

bool OSD_VM::SetNightModeValue(std::int32_t value)
{
    INightModeSchedule* night = Night();
    if (night == nullptr) {
        return false;
    }
    // The result is dropped: true means that a schedule was there to ask, not that it took the
    // value.
    static_cast<void>(night->SetNightMode(0, value));
    return true;
}

bool OSD_VM::EnableScheduleValue(std::int32_t value)
{
    INightModeSchedule* night = Night();
    if (night == nullptr) {
        return false;
    }
    night->SetEnabled(value != 0);
    return true;
}

bool OSD_VM::Call(std::string_view command, std::string_view argument, std::string& out)
{
    static const KeyEntry<Command> Commands[] = {
        {"getinfo", &OSD_VM::GetInfo},
        {"select_internal_disp", &OSD_VM::SelectInternal},
        {"select_control_disp", &OSD_VM::SelectControl},
        {"update", &OSD_VM::RequestRead},
        {"background_update", &OSD_VM::RequestRead},
        {"reset", &OSD_VM::Reset},
        {"set", &OSD_VM::Set},
        {"set_night_begin_time", &OSD_VM::SetNightBegin},
        {"set_night_end_time", &OSD_VM::SetNightEnd},
        {"set_night_mode", &OSD_VM::SetNightModeCommand},
        {"enable_night_mode", &OSD_VM::EnableNightModeCommand},
        {"is_lbl_supported", &OSD_VM::IsLblSupported},
        {"is_quaro", &OSD_VM::IsQuaro},
        {"is_laptop", &OSD_VM::IsLaptop},
        {"is_ready", &OSD_VM::IsReady},
    };
    // Handlers write their answer into this text, so it starts empty and stays so for those that
    // have none.
    out.clear();
    const Command* run = FindKey(Commands, command);
    return run != nullptr && (this->**run)(argument, out);
}

bool OSD_VM::GetInfo(std::string_view argument, std::string& out)
{
    if (argument != "supported") {
        return false;
    }
    const std::uint32_t display = SelectedDisplay();
    // Asks about the selected display and without DdcReady, whereas the "supported" key wants the
    // plug-in ready and asks DDC about display 0.
    out = YesNo(IsAllInOneAt(display) ||
                (ddc_ != nullptr && ddc_->GetSupportedValues(display, VcpCode::VcpVersion, nullptr)));
    return true;
}

// Both selections answer false: the page receives an empty text.
bool OSD_VM::SelectInternal(std::string_view, std::string&)
{
    // The selection holds until the page selects again, the control display changes or the DDC
    // plug-in goes away.
    selectedDisplay_.store(TestSystemInfo::GetProductDisplayIndex(Probe()));
    return false;
}

bool OSD_VM::SelectControl(std::string_view, std::string&)
{
    // Stores the placeholder and not today's number, so that Resolved finds whatever display is
    // the control display later on.
    selectedDisplay_.store(0);
    return false;
}

bool OSD_VM::RequestRead(std::string_view codes, std::string&)
{
    const auto list = NumberList(codes);
    // A malformed or empty list asks for nothing and still counts as handled.
    if (!list || list->empty()) {
        return true;
    }
    const std::uint32_t display = SelectedDisplay();
    if (IsAllInOneAt(display)) {
        std::vector<std::uint8_t> monitorCodes;
        for (std::int32_t code : *list) {
            // Codes beyond one byte are dropped on their own: "16,300" refreshes 16. Here the rest
            // of the list still counts, unlike a piece that is no number, which voids the list in
            // NumberList.
            if (IsMonitorCode(code)) {
                monitorCodes.push_back(static_cast<std::uint8_t>(code));
            }
        }
        if (osd_ != nullptr && !monitorCodes.empty()) {
            static_cast<void>(osd_->RefreshValues(display, monitorCodes, PostKind::Normal));
        }
    } else if (ddc_ != nullptr) {
        // The list is passed on unfiltered. The command gives no values back; what the monitor
        // answers reaches the page through OnDataEvent.
        static_cast<void>(ddc_->SyncVCPsEx(display, *list, PostKind::Normal));
    }
    return true;
}

bool OSD_VM::Reset(std::string_view, std::string&)
{
    const std::uint32_t display = SelectedDisplay();
    if (IsAllInOneAt(display)) {
        if (osd_ != nullptr) {
            static_cast<void>(osd_->RestoreFactoryDefaults(display));
        }
    } else if (ddc_ != nullptr) {
        static_cast<void>(ddc_->SetVCP(display, VcpCode::RestoreFactoryDefaults, 1, nullptr));
    }
    // Done even when the plug-in for the display is missing and no reset was sent.
    ClearHdmiWarning();
    return true;
}

bool OSD_VM::Set(std::string_view argument, std::string&)
{
    const auto list = NumberList(argument);
    // The argument is "code,value", as in "16,50". The length is tested before the elements are
    // used, and a malformed argument is ignored but answered true.
    if (!list || list->size() != 2 || !IsMonitorCode((*list)[0]) || !IsMonitorValue((*list)[1])) {
        return true;
    }
    const std::int32_t code = (*list)[0];
    const std::int32_t value = (*list)[1];
    const std::uint32_t display = SelectedDisplay();
    // The input source is always the monitor's own, over DDC/CI.
    const bool throughOsd = code != VcpCode::InputSource && IsAllInOneAt(display);
    // A well-formed value that the control's list lacks is declined with false, unlike a malformed
    // argument.
    if (!Allows(throughOsd, display, code, value)) {
        return false;
    }
    if (throughOsd) {
        if (osd_ != nullptr) {
            static_cast<void>(osd_->SetValueAsync(display, static_cast<std::uint8_t>(code),
                                                  static_cast<std::uint16_t>(value)));
        }
    } else if (ddc_ != nullptr) {
        static_cast<void>(ddc_->SetVCP(display, code, value, nullptr));
    }
    return true;
}

bool OSD_VM::SetNightBegin(std::string_view argument, std::string&) { return SetNightTime(argument, true); }

bool OSD_VM::SetNightEnd(std::string_view argument, std::string&) { return SetNightTime(argument, false); }

bool OSD_VM::SetNightTime(std::string_view argument, bool begin)
{
    INightModeSchedule* night = Night();
    if (night == nullptr) {
        return false;
    }
    const auto list = NumberList(argument);
    // "22,30" sets 22:30. A list of another length or with a negative number leaves the schedule
    // as it was, and the command still answers true.
    if (list && list->size() == 2 && (*list)[0] >= 0 && (*list)[1] >= 0) {
        if (begin) {
            static_cast<void>(night->SetBeginTime((*list)[0], (*list)[1]));
        } else {
            static_cast<void>(night->SetEndTime((*list)[0], (*list)[1]));
        }
    }
    return true;
}

// Read as the keys of the same names read their values; without the
// schedule the commands are declined.
bool OSD_VM::SetNightModeCommand(std::string_view argument, std::string&)
{
    return SetNightModeValue(Platform::ReadLeadingWholeNumber(argument).value);
}

bool OSD_VM::EnableNightModeCommand(std::string_view argument, std::string&)
{
    return EnableScheduleValue(Platform::ReadLeadingWholeNumber(argument).value);
}

bool OSD_VM::IsLblSupported(std::string_view, std::string& out)
{
    // On the supported platform the kind of machine decides and DDC is not asked. Elsewhere the
    // selected monitor must list LblDisplayMode among its display modes, and without DDC the
    // answer is "0".
    out = YesNo(TestSystemInfo::IsSupportedPlatform()
                    ? TestSystemInfo::IsAllInOneDisplay()
                    : ddc_ != nullptr && ddc_->IsValueSupported(SelectedDisplay(), VcpCode::DisplayMode, LblDisplayMode));
    return true;
}

bool OSD_VM::IsQuaro(std::string_view, std::string& out)
{
    // One match among the adapter, system, display and platform tests is enough; the list of
    // adapters is asked last, when the others have failed.
    out = YesNo(TestSystemInfo::HasType8Adapter() || TestSystemInfo::IsTessupSystem() ||
                TestSystemInfo::HasMarloDisplay() || TestSystemInfo::IsTazmirPlatform() || IsListedAdapterPresent());
    return true;
}

bool OSD_VM::IsLaptop(std::string_view, std::string& out)
{
    out = YesNo(IsCalibratedPanel(TestSystemInfo::GetActiveMonitorType(Probe())));
    return true;
}

bool OSD_VM::IsReady(std::string_view, std::string& out)
{
    out = YesNo(DdcReady());
    return true;
}

void OSD_VM::ClearHdmiWarning()
{
    // The presenter can be gone, in which case there is no page to hold the cookie. The cookie is
    // set to an empty text.
    if (HtmlPresenter* presenter = Presenter()) {
        presenter->SetCookie(HdmiWarningCookie, "");
    }
}

bool OSD_VM::IsBrightnessEcho() const
{
    const std::uint32_t now = Platform::GetClock().TickCount32();
    const std::uint32_t stored = lastBrightnessWriteTick_.load();
    // The subtraction is unsigned, so a write shortly before the tick counter starts over at 0
    // still gives a small difference and not a huge one.
    std::uint32_t elapsed = now - stored;
    if (now < stored) {
        --elapsed;
    }
    // The limit itself still counts as an echo.
    return elapsed <= BrightnessEchoMs;
}

void OSD_VM::PublishValue(const std::string& name, std::int32_t value)
{
    JsonHelper json{name};
    json.AddInt("value", value);
    Push(json.ToString());
}

void OSD_VM::PublishVcp(const VcpEventArgs& event)
{
    const std::uint32_t control = Resolved(SelectedDisplay());
    // An event without a display is taken to mean the one the page is looking at.
    const std::uint32_t display = event.display != 0 ? event.display : control;
    const std::uint32_t number = DisplayNumber(display);
    // The page's own display uses the short name that GetData answers with, such as "osd.vcp16".
    // Another display has its number in the name, "osd.2.vcp16", so its value can't overwrite the
    // one shown.
    const std::string name = display == control ? "osd.vcp" + std::to_string(event.code)
                                                : "osd." + std::to_string(number) + ".vcp" + std::to_string(event.code);
    JsonHelper json{name};
    json.AddInt("value", event.current);
    json.AddInt("disp", static_cast<std::int32_t>(number));
    std::vector<std::int32_t> values;
    // An event doesn't carry the list of values, so it is asked for again, on the way that
    // UsesOsdPath names and not by the plug-in that sent the event.
    json.AddInt("supported", SupportedValues(UsesOsdPath(display, event.code), display, event.code, values) ? 1 : 0);
    if (!values.empty()) {
        AddModeNames(json, display, event.code, values);
        json.AddIntList("values", std::move(values));
    } else {
        json.AddInt("max", event.maximum);
    }
    if (HtmlPresenter* presenter = Presenter()) {
        // Goes through UpdateValue and not Push, so the presenter gets code and value beside the
        // text.
        presenter->UpdateValue(event.code, event.current, json.ToString());
    }
}

void OSD_VM::OnDataEvent(std::uint32_t source, const DataEventArgs* args)
{
    if (args == nullptr) {
        return;
    }
    const std::string& name = args->name;
    if (source == PluginIds::Displays) {
        if (StartsWith(name, HdrPrefix)) {
            // The cast checks that the event really carries HDR data; the event's name alone is no
            // proof. The name is passed on to the page unchanged.
            if (const auto* hdr = dynamic_cast<const HDREventArg*>(args)) {
                PublishValue(name, hdr->hdr);
            }
        } else if (name == ControlDisplayChanged) {
            // A new control display replaces the page's selection, including one made by
            // "select_internal_disp".
            selectedDisplay_.store(ControlDisplay());
        }
        return;
    }
    const auto* vcp = dynamic_cast<const VcpEventArgs*>(args);
    if (vcp == nullptr) {
        return;
    }
    if (source == PluginIds::Osd && StartsWith(name, VcpPrefix)) {
        // The OSD plug-in reports the page's own brightness writes back, and showing them would
        // pull the slider about while it is being moved. Other codes and DDC events are not held
        // back.
        if (vcp->code == VcpCode::Brightness && IsBrightnessEcho()) {
            return;
        }
        PublishVcp(*vcp);
    } else if (source == PluginIds::Ddc && name == DdcSync) {
        PublishVcp(*vcp);
    }
}

void OSD_VM::OnPluginState(std::uint32_t source, std::int32_t state)
{
    // Ready and 0 are the two states that matter to the page; the ones between them are ignored.
    if (source != PluginIds::Ddc || (state != IPlugin::Ready && state != 0)) {
        return;
    }
    HtmlPresenter* presenter = Presenter();
    const bool ready = state == IPlugin::Ready;
    if (presenter != nullptr) {
        // The presenter's flag is the reverse of ready: true while the plug-in is down.
        presenter->SetState(!ready);
    }
    if (!ready) {
        // The chosen display may be gone when the plug-in comes back, so the selection returns to
        // the control display.
        selectedDisplay_.store(0);
    }
    // Sent last, when the presenter's state and the selection already fit the news.
    PublishValue("ddc.enumeration", ready ? 1 : 0);
}

} // namespace Lumira
