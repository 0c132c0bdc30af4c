/*
 * Turns an application or a preset name into a DisplayMode write on the product display.
 * ApplyForApp resolves the application to a key, ApplyForAppKey looks up the preset for a display,
 * and ApplyPreset queues ApplyPresetJob, which maps the name to a mode value, writes it and posts
 * a balloon to the UI. Names and values meet in modeTable_, which Init fills for the panel in use,
 * so Init has to run before a name can be resolved. Queued work reaches the action through
 * lifetime_, and desktopMutex_ guards the desktop action held in memory.
 */
#include "Vistrel/appsync/AppSyncAction_NorvikAIO.h"

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/TaskTray.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <map>
#include <utility>

namespace Lumira {

namespace {

constexpr const char* DesktopActionValue = "desktop_action";
constexpr const char* AppSyncSubKey = "appsync";
// Also a mode name, with value 0, in the two calibrated-panel tables; MonitorModes calls value 0
// "Standard".
constexpr const char16_t* DefaultPreset = u"Default";
constexpr const char16_t* AllDisplaysProfile = u"AppSync All Display";
constexpr std::uint32_t ConfirmDelayMs = 500;

// Pairs a preset name with the string resource that holds its text. Not all mode names have an
// entry: "Movie", for one, is missing here.
struct PresetText {
    const char16_t* name;
    UINT resource;
};
constexpr PresetText PresetTexts[] = {
    {u"Default", 140},
    {u"Web (sRGB)", 161},
    {u"Printing and Imaging (Adobe RGB)", 162},
    {u"Photos and Videos (DCI-P3)", 163},
    {u"Low Blue Light", 148},
    {u"Photos and Videos", 170},
    {u"Native", 165},
};

// A DisplayMode value and the name presets are matched by. One value can have a different name per
// table: 12 is "Warm" in MonitorModes, "Photos and Videos (DCI-P3)" in WideGamutModes and "Photos
// and Videos" in PanelModes. One name can also have different values: "Low Blue Light" is 7 in the
// first and 77 in the second.
struct Mode {
    std::int32_t value;
    const char16_t* name;
};
constexpr Mode MonitorModes[] = {
    {0, u"Standard"},      {2, u"Custom"},          {3, u"Movie"},   {4, u"Photo"},  {5, u"Gaming"},
    {6, u"Norvik Brivo+"}, {7, u"Low Blue Light"}, {8, u"Reading"}, {9, u"Night"},  {12, u"Warm"},
    {13, u"Native"},       {14, u"Cool"},           {15, u"Vivid"},
};
constexpr Mode WideGamutModes[] = {
    {0, u"Default"},
    {10, u"Web (sRGB)"},
    {11, u"Printing and Imaging (Adobe RGB)"},
    {12, u"Photos and Videos (DCI-P3)"},
    {77, u"Low Blue Light"},
    {13, u"Native"},
};
constexpr Mode PanelModes[] = {
    {0, u"Default"},
    {12, u"Photos and Videos"},
    {13, u"Native"},
};

IStorage* Storage() { return dynamic_cast<IStorage*>(GetProduct()); }

} // namespace

template <class Call>
std::shared_ptr<ILumiraJob> AppSyncAction_NorvikAIO::GuardedJob(Call call)
{
    return std::make_shared<ActionJob>(
        [link = lifetime_.Link(), call = std::move(call)](ActionJob&, JobResult&, IWorkToken*) {
            // Once the link is cut, Hold yields nothing and the job ends without calling anything.
            // Otherwise the hold lasts until call returns.
            if (const auto action = link.Hold()) {
                call(*action);
            }
        });
}

AppSyncAction_NorvikAIO::AppSyncAction_NorvikAIO()
{
    // Qualified because virtual dispatch inside a constructor stops at this class anyway; a
    // derived class has to run its own Init itself.
    AppSyncAction_NorvikAIO::Init();
}

AppSyncAction_NorvikAIO::~AppSyncAction_NorvikAIO()
{
    // Has to happen in the body: members such as modeTable_ are destroyed after it, and a job that
    // is still running reads them.
    lifetime_.Cut();
}

void AppSyncAction_NorvikAIO::Init()
{
    LoadPresetNames();
    osd_ = PluginAs<IOsd>(GetProduct(), PluginIds::Osd);
    AppSyncAction::Init();
    // The table is built for the product display because that is the display ApplyPresetJob writes
    // to.
    BuildModeTable(TestSystemInfo::GetProductDisplayIndex());
    LoadDesktopAction();
}

void AppSyncAction_NorvikAIO::LoadPresetNames()
{
    presetTexts_.Clear();
    for (const auto& preset : PresetTexts) {
        presetTexts_.Set(preset.name, Platform::Utf8ToUtf16(LoadResString(preset.resource)));
    }
}

// Two checks pick the table. The active monitor has to be a calibrated panel, and then the type of
// the given display decides between the wide gamut list and the plain panel list. Otherwise
// MonitorModes stays selected.
void AppSyncAction_NorvikAIO::BuildModeTable(std::uint32_t display)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    const Mode* begin = std::begin(MonitorModes);
    const Mode* end = std::end(MonitorModes);
    // The calibrated panels' modes differ from the monitor's own.
    if (IsCalibratedPanel(TestSystemInfo::GetActiveMonitorType(probe))) {
        if (IsWideGamutPanel(TestSystemInfo::GetMonitorType(probe, display))) {
            begin = std::begin(WideGamutModes);
            end = std::end(WideGamutModes);
        } else {
            begin = std::begin(PanelModes);
            end = std::end(PanelModes);
        }
    }
    // An earlier table's values would otherwise shadow this one's names.
    modeTable_.Clear();
    for (const Mode* mode = begin; mode != end; ++mode) {
        modeTable_.Set(mode->value, mode->name);
    }
}

std::int32_t AppSyncAction_NorvikAIO::ModeIdOf(const std::u16string& name) const
{
    std::map<std::int32_t, std::u16string> modes;
    // The search runs on a copy of the table, and std::map walks it in ascending order, so the
    // first hit is the lowest value.
    modeTable_.CopyTo(modes);
    for (const auto& [value, mode] : modes) {
        if (mode == name) {
            return value;
        }
    }
    return -1;
}

// Callers take an empty name to mean that the table does not know the value.
std::u16string AppSyncAction_NorvikAIO::ModeNameOf(std::int32_t value) const
{
    std::u16string name;
    modeTable_.Get(value, name);
    return name;
}

void AppSyncAction_NorvikAIO::LoadDesktopAction()
{
    IStorage* storage = Storage();
    std::string stored;
    if (storage != nullptr && storage->GetString(IStorage::UserHive, DesktopActionValue, stored, AppSyncSubKey)) {
        std::lock_guard lock(desktopMutex_);
        desktopAction_ = Platform::Utf8ToUtf16(stored);
        return;
    }
    {
        std::lock_guard lock(desktopMutex_);
        desktopAction_ = DefaultPreset;
    }
    // Writes the default back so that a later start finds a stored value. The lock is already
    // released, so storage is not called under desktopMutex_.
    if (storage != nullptr) {
        storage->SetString(IStorage::UserHive, DesktopActionValue, "Default", AppSyncSubKey);
    }
}

bool AppSyncAction_NorvikAIO::SetDesktopAction(std::int32_t, const std::u16string& text)
{
    std::u16string name = text;
    // What is kept and stored is the preset name, not the text the user saw; GetDesktopActionText
    // converts it back for display.
    ToPresetName(name);
    {
        std::lock_guard lock(desktopMutex_);
        desktopAction_ = name;
    }
    if (IStorage* storage = Storage()) {
        storage->SetString(IStorage::UserHive, DesktopActionValue, Platform::Utf16ToUtf8(name), AppSyncSubKey);
    }
    return true;
}

std::u16string AppSyncAction_NorvikAIO::GetDesktopAction()
{
    std::lock_guard lock(desktopMutex_);
    return desktopAction_;
}

std::u16string AppSyncAction_NorvikAIO::GetDesktopActionText()
{
    std::u16string text = GetDesktopAction();
    ToDisplayText(text);
    return text;
}

// The argument is ignored: the desktop action goes to the product display.
bool AppSyncAction_NorvikAIO::ApplyDesktopAction(std::int32_t)
{
    (void)ApplyPreset(static_cast<std::int32_t>(TestSystemInfo::GetProductDisplayIndex()), GetDesktopAction());
    return true;
}

// Queues the work and returns at once, so true does not mean that the mode has changed. The preset
// is captured by value because the job can outlive the caller's string.
bool AppSyncAction_NorvikAIO::ApplyPreset(std::int32_t display, const std::u16string& preset)
{
    if (IExecute* executor = GetExecutor()) {
        executor->ExecuteAsync(
            Delegate(GuardedJob([display, preset](AppSyncAction_NorvikAIO& action) {
                action.ApplyPresetJob(display, preset);
            })),
            nullptr, PostKind::InlineOrPriority);
    }
    return true;
}

void AppSyncAction_NorvikAIO::ApplyPresetJob(std::int32_t display, std::u16string preset)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    const auto index = static_cast<std::uint32_t>(display);
    if (osd_ == nullptr || index != TestSystemInfo::GetProductDisplayIndex(probe)) {
        return;
    }
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t current = 0;
    if (!osd_->GetValue(index, VcpCode::DisplayMode, minimum, maximum, current)) {
        current = 0;
    }
    const std::int32_t id = ModeIdOf(preset);
    // A name the table lacks gives -1, and so does the empty preset of an application with no
    // entry. In both cases, and when the mode is already set, nothing is written and no balloon
    // appears.
    if (id < 0 || id == current) {
        return;
    }
    osd_->SetValueAsync(index, VcpCode::DisplayMode, static_cast<std::uint16_t>(id));

    bool confirmed = true;
    if (IsCalibratedPanel(TestSystemInfo::GetActiveMonitorType(probe)) &&
        !TestSystemInfo::IsProductDisplay(probe, index)) {
        // The write above is asynchronous, so the panel gets 500 ms before the value is read back.
        // Only a successful read that equals id counts as confirmed.
        Platform::GetClock().SleepFor(Platform::Milliseconds(ConfirmDelayMs));
        std::uint16_t now = 0;
        confirmed = osd_->GetValue(index, VcpCode::DisplayMode, minimum, maximum, now) && now == id;
    }
    // Turning messages off suppresses the balloon, not the mode change, which has been sent by
    // now. Without a preferences plug-in the balloon is still shown.
    if (auto* preferences = PluginAs<IPreference>(GetProduct(), PluginIds::Preferences)) {
        if (!preferences->GetAppSyncMessaging()) {
            return;
        }
    }
    // The balloon names both modes, so a previous value without a name means no balloon. Going
    // from 0 to 3 in MonitorModes gives "Standard -> Movie" before the names are turned into
    // display text.
    std::u16string before = ModeNameOf(current);
    if (!confirmed || before.empty()) {
        return;
    }
    ToDisplayText(before);
    ToDisplayText(preset);
    std::u16string text = before + u" -> " + preset;
    // Guarded a second time because the action may be gone when the UI gets to this job; the text
    // travels by value.
    if (IExecute* executor = GetExecutor()) {
        executor->ExecuteOnUi(
            Delegate(GuardedJob([text](AppSyncAction_NorvikAIO& action) { action.ShowChangeBalloon(text); })),
            nullptr, PostKind::InlineOrPriority);
    }
}

void AppSyncAction_NorvikAIO::ShowChangeBalloon(std::u16string text)
{
    TaskTray::ShowBalloon(Platform::Utf16ToUtf8(text));
}

bool AppSyncAction_NorvikAIO::ApplyForApp(std::vector<std::int32_t> displays, const AppID& app)
{
    const std::shared_ptr<AppSyncConfig> config = AppSyncConfig::Instance();
    if (!config) {
        return false;
    }
    // The action store is keyed by the identity held in the configuration, so the application is
    // resolved to that one before its key is taken.
    return ApplyForAppKey(std::move(displays), config->ResolveAppId(app).GetKey());
}

bool AppSyncAction_NorvikAIO::ApplyForAppKey(std::vector<std::int32_t> displays, const std::u16string& key)
{
    const std::shared_ptr<AppSyncConfig> config = AppSyncConfig::Instance();
    if (!config) {
        return false;
    }
    // On a supported platform the displays other than the product's are skipped before any lookup.
    const bool productOnly = TestSystemInfo::IsSupportedPlatform();
    const auto product = static_cast<std::int32_t>(TestSystemInfo::GetProductDisplayIndex());
    bool applied = false;
    for (const std::int32_t display : displays) {
        if (productOnly && display != product) {
            continue;
        }
        DisplayInfo record;
        if (displays_ == nullptr || !displays_->GetDisplayInfo(static_cast<std::uint32_t>(display), record)) {
            continue;
        }
        std::string uid;
        displays_->GetDisplayUid(record, uid);
        std::u16string preset;
        // The result is not needed: a preset left empty matches no mode name, and ApplyPresetJob
        // stops there.
        LookupPreset(*config, Platform::Utf8ToUtf16(uid), key, preset);
        // ApplyPreset stands first so that it still runs when an earlier display has already set
        // applied; the other order would short-circuit past it.
        applied = ApplyPreset(display, preset) || applied;
    }
    return applied;
}

bool AppSyncAction_NorvikAIO::LookupPreset(AppSyncConfig& config, const std::u16string& displayKey,
                                           const std::u16string& key, std::u16string& preset)
{
    const std::u16string configured = config.ProfileName();
    // Under the all-displays profile the display key plays no part; under any other name the
    // display's own key selects the profile.
    const std::u16string profile = configured == AllDisplaysProfile ? configured : displayKey;
    // The store changes under the configuration's lock while the plug-in adds, loads or saves.
    return config.WithActionStore([&](const AppActionStore& store) {
        // The full key wins. The file name part is tried after it, so an entry stored under a bare
        // file name can still match an application given by its path.
        if (store.Find(profile, key, preset)) {
            return true;
        }
        std::u16string fileName;
        if (GetFileNamePart(key, fileName)) {
            return store.Find(profile, fileName, preset);
        }
        return true;
    });
}

// True means the value was read. The name is empty when modeTable_ has no entry for it.
bool AppSyncAction_NorvikAIO::GetCurrentPreset(std::int32_t display, std::u16string& preset)
{
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t current = 0;
    if (osd_ == nullptr ||
        !osd_->GetValue(static_cast<std::uint32_t>(display), VcpCode::DisplayMode, minimum, maximum, current)) {
        return false;
    }
    preset = ModeNameOf(current);
    return true;
}

// Lists the modes the display reports as supported and the table can name, in the order the
// display reports them. Unnamed values are dropped, so positions here are not mode values.
bool AppSyncAction_NorvikAIO::GetPresets(std::int32_t display, std::vector<std::u16string>& presets)
{
    presets.clear();
    std::vector<std::uint16_t> values;
    if (osd_ != nullptr) {
        osd_->GetSupportedValues(static_cast<std::uint32_t>(display), VcpCode::DisplayMode, values);
    }
    for (const std::uint16_t value : values) {
        std::u16string name = ModeNameOf(value);
        if (!name.empty()) {
            presets.push_back(std::move(name));
        }
    }
    return !presets.empty();
}

// Keeps the order of GetPresets, so an index fits both lists. Succeeds with an empty list when
// there are no presets.
bool AppSyncAction_NorvikAIO::GetPresetTexts(std::int32_t display, std::vector<std::u16string>& texts)
{
    texts.clear();
    std::vector<std::u16string> names;
    if (GetPresets(display, names)) {
        for (std::u16string& name : names) {
            ToDisplayText(name);
            texts.push_back(std::move(name));
        }
    }
    return true;
}

// The number is a zero-based position in GetPresets for the product display. A number out of range
// leaves the buffer untouched, so callers should clear it first.
char16_t* AppSyncAction_NorvikAIO::GetPresetName(std::int32_t number, char16_t* buffer, std::size_t units)
{
    std::vector<std::u16string> names;
    (void)GetPresets(static_cast<std::int32_t>(TestSystemInfo::GetProductDisplayIndex()), names);
    if (buffer == nullptr || units == 0 || number < 0 || static_cast<std::size_t>(number) >= names.size()) {
        return buffer;
    }
    // One unit is held back for the terminator: a buffer of 8 units takes at most 7 of the name,
    // and the fill below writes the single zero after them.
    const std::u16string_view kept = Platform::TruncateUtf16(names[static_cast<std::size_t>(number)], units - 1);
    std::fill(std::copy(kept.begin(), kept.end(), buffer), buffer + kept.size() + 1, u'\0');
    return buffer;
}

} // namespace Lumira
