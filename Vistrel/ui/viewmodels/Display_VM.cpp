#include "Vistrel/ui/viewmodels/Display_VM.h"

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/features/IDisplayTopology.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/ScreenUtil.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"
#include "Vistrel/ui/viewmodels/DisplayUtil.h"

#include "Platform/core/ScanNumbers.h"
#include "Platform/core/WholeNumber.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Lumira {

namespace {

// The dmDisplayOrientation values, DMDO_90 and DMDO_270 in the Windows headers, at which width and
// height trade places.
constexpr DWORD Rotated90 = 1;
constexpr DWORD Rotated270 = 3;

// "a<separator>b" as two numbers, each as the C library converts it; nothing
// without the separator.
std::optional<std::pair<std::int32_t, std::int32_t>> NumberPair(std::string_view text, char separator)
{
    // The first separator splits the text: "1920x1080" gives 1920 and 1080. A side without digits
    // becomes 0, which the caller has to judge; SetResolution refuses it.
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(Platform::ReadLeadingWholeNumber(text.substr(0, at)).value,
                          Platform::ReadLeadingWholeNumber(text.substr(at + 1)).value);
}

// The page's "change_setting" and "set_hotkey" arguments, read as the C
// library's scan reads them: what is missing stays 0 (or an empty name).
constexpr std::string_view ModeFormat = "%u,%u,%u";
constexpr std::string_view HotKeyFormat = "%u,%u,%u,%s";

std::vector<std::string> RateTexts(const std::vector<std::uint32_t>& rates)
{
    std::vector<std::string> texts;
    for (std::uint32_t rate : rates) {
        texts.push_back(std::to_string(rate));
    }
    return texts;
}

std::string ModeJson(const DisplaySetting& mode)
{
    JsonHelper json;
    json.AddInt("width", mode.width);
    json.AddInt("height", mode.height);
    std::vector<std::uint32_t> rates;
    mode.GetRefreshRates(rates);
    json.AddArray("freqs", RateTexts(rates));
    return json.ToString();
}

std::string Size(std::uint32_t width, std::uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// False only when the display's list is known and lacks the size (or, with a
// rate, that rate at the current size): a page's value that no mode has.
bool Offered(IDisplaySettings& settings, std::uint32_t display, std::int32_t width, std::int32_t height,
             std::int32_t rate)
{
    // Take a list that holds 1920x1080 at 60 and 75. The size 1920x1080 passes and 1000x1000
    // fails; with 1920x1080 current, the rate 75 passes and 144 fails.
    std::vector<DisplaySetting> modes;
    if (!settings.GetModeList(display, modes) || modes.empty()) {
        return true;
    }
    DisplaySetting current;
    // A rate is judged at the current size, so the width and height passed in are replaced;
    // SetFrequency hands in 0 for both. If the current mode can't be read there is nothing to
    // judge by, and the rate passes.
    if (rate != 0) {
        if (!settings.GetCurrentMode(display, current)) {
            return true;
        }
        width = static_cast<std::int32_t>(current.width);
        height = static_cast<std::int32_t>(current.height);
    }
    for (const auto& mode : modes) {
        if (static_cast<std::int32_t>(mode.width) == width && static_cast<std::int32_t>(mode.height) == height) {
            if (rate == 0) {
                return true;
            }
            std::vector<std::uint32_t> rates;
            mode.GetRefreshRates(rates);
            // The first entry of the right size decides about the rate; a later entry of the same
            // size is not looked at.
            return std::find(rates.begin(), rates.end(), static_cast<std::uint32_t>(rate)) != rates.end();
        }
    }
    // A rate for a size the list lacks: the list says nothing of it.
    return rate != 0;
}

} // namespace

Display_VM::Display_VM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter), product_(product)
{
    SetName("display");
    // The same plug-in is asked for three interfaces. Each pointer can be null on its own, so
    // having displays_ says nothing about the other two.
    displays_ = PluginAs<IDisplay>(product, PluginIds::Displays);
    topology_ = PluginAs<IDisplayTopology>(product, PluginIds::Displays);
    settings_ = PluginAs<IDisplaySettings>(product, PluginIds::Displays);
    if (product != nullptr) {
        // Registered last, when the pointers that OnDataEvent works with are already set.
        Listener().ListenTyped(product, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
}

Display_VM::~Display_VM() { Listener().UnlistenAll(); }

std::string Display_VM::DisplayNamesJson(DisplayUtil& util)
{
    JsonHelper json("display.dispnames");
    std::vector<std::string> names;
    util.FillDisplayNames(names);
    // "value" is the current display's name and "values" the names to choose from; SelectDisplay
    // turns such a name back into a display number.
    json.AddValue("value", displays_ != nullptr ? util.GetDisplayName(displays_->GetCurrentDisplay()) : "");
    json.AddArray("values", std::move(names));
    return json.ToString();
}

std::string Display_VM::ScreenNamesJson(ScreenUtil& util)
{
    JsonHelper json("display.screen_names");
    std::string name;
    std::vector<std::string> names;
    if (displays_ != nullptr) {
        util.GetScreenName(displays_->GetCurrentScreen(), name);
    }
    util.FillScreenNames(names);
    json.AddValue("value", name);
    json.AddArray("values", std::move(names));
    return json.ToString();
}

bool Display_VM::GetData(std::string_view key, std::string& out)
{
    // A new key needs an entry here and a member of the Getter type. Some members serve several
    // keys, which is why the key is passed on: RecordTextJson and HotKeyJson use it to pick the
    // data and to name the answer.
    static const KeyEntry<Getter> Getters[] = {
        {"is_pref_res", &Display_VM::PreferredResolutionJson},
        {"pref_res", &Display_VM::PreferredSizeJson},
        {"current_res", &Display_VM::CurrentSizeJson},
        {"desc", &Display_VM::RecordTextJson},
        {"pnp", &Display_VM::RecordTextJson},
        {"manu", &Display_VM::RecordTextJson},
        {"is_digital", &Display_VM::DigitalJson},
        {"dispnames", &Display_VM::DisplayNames},
        {"screen_names", &Display_VM::ScreenNames},
        {"rotation", &Display_VM::RotationJson},
        {"hotkey_res", &Display_VM::HotKeyJson},
        {"hotkey_freq", &Display_VM::HotKeyJson},
        {"setting", &Display_VM::ModeListJson},
        {"resolution", &Display_VM::ResolutionJson},
        {"frequency", &Display_VM::FrequencyJson},
    };
    // The getters and their helpers dereference displays_ without a test of their own and rely on
    // this one.
    if (displays_ == nullptr) {
        return false;
    }
    // Every key answers true; one not listed leaves the text as it was.
    if (const Getter* get = FindKey(Getters, key)) {
        out = (this->**get)(key);
    }
    return true;
}

DisplayInfo Display_VM::ControlRecord() const
{
    DisplayInfo record;
    if (!displays_->GetDisplayInfo(displays_->GetCurrentDisplay(), record)) {
        // A failed read could leave the record half filled, so a fresh one replaces it.
        record = DisplayInfo{};
    }
    return record;
}

std::optional<Platform::DEVMODEW> Display_VM::CurrentDeviceMode() const
{
    Platform::DEVMODEW current;
    // No value stands for a missing settings interface as well as for a failed read. Callers then
    // answer with zeros or "not preferred" and still send a complete message.
    if (settings_ == nullptr || !settings_->GetCurrentDisplayMode(displays_->GetCurrentDisplay(), current)) {
        return std::nullopt;
    }
    return current;
}

std::string Display_VM::PreferredResolutionJson(std::string_view)
{
    const DisplayInfo record = ControlRecord();
    const auto current = CurrentDeviceMode();
    bool preferred = false;
    if (current) {
        DWORD width = current->dmPelsWidth;
        DWORD height = current->dmPelsHeight;
        // The native size is that of the unrotated panel, while the mode's size follows the
        // rotation. A 1920x1080 panel turned by 90 degrees runs at 1080x1920, and the swap makes
        // the two comparable; without it a rotated display would not count as preferred.
        if (current->dmDisplayOrientation == Rotated90 || current->dmDisplayOrientation == Rotated270) {
            std::swap(width, height);
        }
        preferred = static_cast<std::int32_t>(width) == record.nativeWidth &&
                    static_cast<std::int32_t>(height) == record.nativeHeight;
    }
    JsonHelper json("display.is_pref_res");
    json.AddInt("value", preferred ? 1 : 0);
    return json.ToString();
}

std::string Display_VM::PreferredSizeJson(std::string_view)
{
    const DisplayInfo record = ControlRecord();
    JsonHelper json("display.pref_res");
    json.AddInt("width", record.nativeWidth);
    json.AddInt("height", record.nativeHeight);
    return json.ToString();
}

std::string Display_VM::CurrentSizeJson(std::string_view)
{
    const auto current = CurrentDeviceMode();
    JsonHelper json("display.current_res");
    json.AddInt("width", current ? static_cast<std::int32_t>(current->dmPelsWidth) : 0);
    json.AddInt("height", current ? static_cast<std::int32_t>(current->dmPelsHeight) : 0);
    return json.ToString();
}

std::string Display_VM::RecordTextJson(std::string_view key)
{
    const DisplayInfo record = ControlRecord();
    JsonHelper json("display." + std::string(key));
    // The table sends three keys here, so what is neither "desc" nor "pnp" is "manu". A fourth key
    // would need its own case, or it would get the manufacturer.
    json.AddValue("value", key == "desc" ? record.monitorName : key == "pnp" ? record.pnpId : record.manufacturer);
    return json.ToString();
}

std::string Display_VM::DigitalJson(std::string_view)
{
    JsonHelper json("display.is_digital");
    // A videoInput of -1 is answered with 0 and another value with 1, the same rule as in GetInfo.
    json.AddInt("value", ControlRecord().videoInput != -1 ? 1 : 0);
    return json.ToString();
}

std::string Display_VM::DisplayNames(std::string_view)
{
    DisplayUtil util(displays_);
    return DisplayNamesJson(util);
}

std::string Display_VM::ScreenNames(std::string_view)
{
    ScreenUtil util(displays_);
    return ScreenNamesJson(util);
}

std::string Display_VM::RotationJson(std::string_view)
{
    // Starts at 0 so that the answer is still a number when there is no topology interface. The
    // rotation is asked for display 0, not for the control display's number.
    std::uint32_t rotation = 0;
    if (topology_ != nullptr) {
        static_cast<void>(topology_->GetRotation(0, rotation));
    }
    JsonHelper json("display.rotation");
    json.AddValue("values", std::to_string(rotation));
    return json.ToString();
}

std::string Display_VM::HotKeyJson(std::string_view key)
{
    DisplayHotKey hotKey;
    const bool known =
        settings_ != nullptr &&
        settings_->GetHotKey(key == "hotkey_res" ? IDisplaySettings::ResolutionHotKey : IDisplaySettings::RefreshRateHotKey,
                             hotKey);
    JsonHelper json("display." + std::string(key));
    json.AddInt("mod", hotKey.modifiers);
    json.AddInt("vk", hotKey.virtualKey);
    // Modifiers, key and name are sent even when the read failed, so the page has to look at
    // is_valid before it uses them. It is 1 when the read succeeded and the hot key is registered
    // as well.
    json.AddInt("is_valid", known && hotKey.registered ? 1 : 0);
    json.AddValue("hk_name", hotKey.name);
    return json.ToString();
}

Display_VM::Modes Display_VM::ControlModes() const
{
    Modes modes;
    if (settings_ != nullptr) {
        // The display number is read once so that the current mode and the list belong to the same
        // display. Both results are dropped, so callers must cope with an empty list.
        const std::uint32_t control = displays_->GetCurrentDisplay();
        static_cast<void>(settings_->GetCurrentMode(control, modes.current));
        static_cast<void>(settings_->GetModeList(control, modes.list));
    }
    return modes;
}

std::string Display_VM::ModeListJson(std::string_view)
{
    const Modes modes = ControlModes();
    const auto current = CurrentDeviceMode();
    JsonHelper json("display.setting");
    json.AddInt("width", modes.current.width);
    json.AddInt("height", modes.current.height);
    // The frequency comes from the device mode, a separate read from the size above, and is 0 when
    // that read fails.
    json.AddInt("freq", current ? current->dmDisplayFrequency : 0);
    std::vector<std::string> texts;
    for (const auto& entry : modes.list) {
        texts.push_back(ModeJson(entry));
    }
    // Each entry is already a JSON object made by ModeJson, so it goes in raw and not as a text.
    json.AddRawArray("values", std::move(texts));
    return json.ToString();
}

std::string Display_VM::ResolutionJson(std::string_view)
{
    const Modes modes = ControlModes();
    JsonHelper json("display.resolution");
    json.AddValue("value", Size(modes.current.width, modes.current.height));
    std::vector<std::string> texts;
    for (const auto& entry : modes.list) {
        // The "1920x1080" form is the one SetResolution takes apart again, so the two have to
        // change together.
        texts.push_back(Size(entry.width, entry.height));
    }
    json.AddArray("values", std::move(texts));
    return json.ToString();
}

std::string Display_VM::FrequencyJson(std::string_view)
{
    const Modes modes = ControlModes();
    const auto current = CurrentDeviceMode();
    JsonHelper json("display.frequency");
    json.AddInt("value", current ? current->dmDisplayFrequency : 0);
    std::vector<std::uint32_t> rates;
    for (const auto& entry : modes.list) {
        // Rates depend on the size, so they are taken from the first entry that matches the
        // current one.
        if (entry.width == modes.current.width && entry.height == modes.current.height) {
            entry.GetRefreshRates(rates);
            break;
        }
    }
    // With an empty list, or a current size that the list lacks, the page still gets one rate to
    // show.
    if (rates.empty()) {
        rates.push_back(60);
    }
    json.AddArray("values", RateTexts(rates));
    return json.ToString();
}

bool Display_VM::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Setter> Setters[] = {
        {"is_pref_res", &Display_VM::SetPreferredResolution},
        {"dispnames", &Display_VM::SelectDisplay},
        {"screen_names", &Display_VM::SelectScreen},
        {"rotation", &Display_VM::SetRotation},
        {"primary", &Display_VM::SetPrimary},
        {"clone", &Display_VM::SetClone},
        {"extend", &Display_VM::SetExtend},
        {"resolution", &Display_VM::SetResolution},
        {"frequency", &Display_VM::SetFrequency},
    };
    // FindKey gives null for an unknown key, and the order of the tests keeps a setter from
    // running without displays_. Apart from SetResolution and SetFrequency the setters return
    // false even when they did their work, so false does not mean that nothing happened.
    const Setter* set = FindKey(Setters, key);
    return displays_ != nullptr && set != nullptr && (this->**set)(value);
}

bool Display_VM::SetPreferredResolution(std::string_view value)
{
    // Acts on 1 and ignores other numbers; there is no way back to an earlier resolution through
    // this key.
    if (Platform::ReadLeadingWholeNumber(value).value == 1) {
        static_cast<void>(displays_->SetNativeResolution(displays_->GetCurrentDisplay()));
    }
    return false;
}

bool Display_VM::SelectDisplay(std::string_view name)
{
    DisplayUtil util(displays_);
    // The page knows displays by name and the plug-in by number, so the name is looked up first.
    // It should be one that DisplayNamesJson sent.
    displays_->SetCurrentDisplay(util.FindDisplayByName(name));
    return false;
}

bool Display_VM::SelectScreen(std::string_view name)
{
    ScreenUtil util(displays_);
    displays_->SetCurrentScreen(util.FindScreenByName(name));
    return false;
}

bool Display_VM::SetRotation(std::string_view value)
{
    // Without its comma the value names no display and no rotation.
    const auto pair = NumberPair(value, ',');
    // "1,3" asks for rotation 3 on display 1. The display is named in the value, so this can turn
    // a display other than the control display.
    if (pair && topology_ != nullptr) {
        static_cast<void>(topology_->SetRotation(static_cast<std::uint32_t>(pair->first),
                                                 static_cast<std::uint32_t>(pair->second)));
    }
    return false;
}

bool Display_VM::SetPrimary(std::string_view value)
{
    if (topology_ != nullptr) {
        // The value is a display number, not a name as in SelectDisplay; text without digits is
        // read as 0.
        const std::int32_t number = Platform::ReadLeadingWholeNumber(value).value;
        static_cast<void>(topology_->SetPrimaryDisplay(static_cast<std::uint32_t>(number)));
    }
    return false;
}

bool Display_VM::SetClone(std::string_view)
{
    if (topology_ != nullptr) {
        static_cast<void>(topology_->SetCloneTopology());
    }
    return false;
}

bool Display_VM::SetExtend(std::string_view)
{
    if (topology_ != nullptr) {
        static_cast<void>(topology_->SetExtendTopology());
    }
    return false;
}

bool Display_VM::SetResolution(std::string_view value)
{
    const auto pair = NumberPair(value, 'x');
    const std::uint32_t control = displays_->GetCurrentDisplay();
    // The tests run from left to right: the pair must exist before its numbers are read, and
    // settings_ must be there before Offered gets a reference to it. A size with a zero or
    // negative side is refused before the list is asked.
    if (!pair || pair->first <= 0 || pair->second <= 0 || settings_ == nullptr ||
        !Offered(*settings_, control, pair->first, pair->second, 0)) {
        return false;
    }
    // The rate is 0 because the page named none. The true below says that the change was handed
    // over, not that it succeeded.
    static_cast<void>(settings_->ChangeModeAsync(control, pair->first, pair->second, 0));
    return true;
}

bool Display_VM::SetFrequency(std::string_view value)
{
    const std::int32_t rate = Platform::ReadLeadingWholeNumber(value).value;
    const std::uint32_t control = displays_->GetCurrentDisplay();
    // The same gate as in SetResolution, with the size left at 0 and the rate checked at the
    // current size.
    if (rate <= 0 || settings_ == nullptr || !Offered(*settings_, control, 0, 0, rate)) {
        return false;
    }
    static_cast<void>(settings_->ChangeModeAsync(control, 0, 0, rate));
    return true;
}

bool Display_VM::Call(std::string_view command, std::string_view argument, std::string& out)
{
    static const KeyEntry<Command> Commands[] = {
        {"identify", &Display_VM::Identify},
        {"set_pref_res", &Display_VM::SwitchToPreferredResolution},
        {"change_setting", &Display_VM::ChangeSetting},
        {"set_hotkey", &Display_VM::SetHotKey},
        {"getinfo", &Display_VM::GetInfo},
    };
    // Cleared first, so a declined or unknown command leaves no old text behind.
    out.clear();
    // Answered even without the displays plug-in.
    if (command == "getinfo" && argument == "supported") {
        out = "1";
        return true;
    }
    const Command* run = FindKey(Commands, command);
    // Commands use displays_ unchecked, as the setters do, and are skipped when it is null.
    return displays_ != nullptr && run != nullptr && (this->**run)(argument, out);
}

bool Display_VM::Identify(std::string_view, std::string&)
{
    static_cast<void>(displays_->ShowIdentification());
    return true;
}

bool Display_VM::SwitchToPreferredResolution(std::string_view, std::string& out)
{
    // Unlike the "is_pref_res" key, the command reports whether the switch worked, as "1" or "0".
    out = displays_->SetNativeResolution(displays_->GetCurrentDisplay()) ? "1" : "0";
    return true;
}

bool Display_VM::ChangeSetting(std::string_view argument, std::string& out)
{
    const Platform::ScannedNumbers mode = Platform::ScanNumbers(argument, ModeFormat);
    // The displays plug-in takes the unsigned values as its signed ones.
    const bool changed = settings_ != nullptr &&
                         settings_->ChangeModeAsync(displays_->GetCurrentDisplay(),
                                                    static_cast<std::int32_t>(mode.Unsigned(0)),
                                                    static_cast<std::int32_t>(mode.Unsigned(1)),
                                                    static_cast<std::int32_t>(mode.Unsigned(2)));
    out = changed ? "1" : "0";
    return true;
}

bool Display_VM::SetHotKey(std::string_view argument, std::string& out)
{
    const Platform::ScannedNumbers hotKey = Platform::ScanNumbers(argument, HotKeyFormat);
    const std::string_view name = hotKey.Word(0);
    // The name's buffer holds 100 characters: a longer one is refused, not cut.
    const bool set = name.size() <= DisplayHotKey::MaxName + 1 && settings_ != nullptr &&
                     settings_->SetHotKey(hotKey.Unsigned(0), hotKey.Unsigned(1), hotKey.Unsigned(2), name);
    out = set ? "1" : "0";
    return true;
}

bool Display_VM::GetInfo(std::string_view argument, std::string& out)
{
    const DisplayInfo record = ControlRecord();
    // An argument that matches none of these leaves the text empty, as Call cleared it, and the
    // command still counts as answered.
    if (argument == "desc") {
        out = record.monitorName;
    } else if (argument == "pnp") {
        out = record.pnpId;
    } else if (argument == "manu") {
        out = record.manufacturer;
    } else if (argument == "is_digital") {
        out = record.videoInput == -1 ? "0" : "1";
    }
    return true;
}

void Display_VM::PushConfigChanged(DisplayUtil& util)
{
    JsonHelper json("evt.disp_config_changed");
    json.AddInt("value", 1);
    // The event goes out before the new list of names, so the page hears of the change first.
    Push(json.ToString());
    Push(DisplayNamesJson(util));
}

void Display_VM::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::Displays || args == nullptr) {
        return;
    }
    // Three events map to a bare message with the value 1 under the page's own event name.
    // "ConfigChanged" is handled apart because it also sends the names again, and other names are
    // dropped.
    const char* name = args->name == "control_disp_changed"     ? "evt.control_disp_changed"
                       : args->name == "control_screen_changed" ? "evt.control_screen_changed"
                       : args->name == "SettingChanged"         ? "evt.disp_setting_changed"
                                                                : nullptr;
    if (name != nullptr) {
        JsonHelper json(name);
        json.AddInt("value", 1);
        Push(json.ToString());
    } else if (args->name == "ConfigChanged") {
        DisplayUtil util(displays_);
        PushConfigChanged(util);
    }
}

} // namespace Lumira
