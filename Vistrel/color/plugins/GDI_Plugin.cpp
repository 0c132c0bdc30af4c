/*
 * Loads the settings, user gains and base ramp of each screen, keeps them in three tables and
 * turns them into the ramp a display shows. Start-up and configuration events lead to PostLoad, a
 * changed setting to PostApply; both queue a job that reaches the plug-in through link_. A changed
 * record has to be stored before its apply is posted, because SaveSettings writes what the tables
 * hold and not what the job carries. ApplyRamp is where an apply ends up, working on a copy of the
 * stored ramp.
 */
#include "Vistrel/color/plugins/GDI_Plugin.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/events/VcpEventArgs.h"

#include "Platform/core/Text.h"

namespace Lumira {

GDI_Plugin::GDI_Plugin(IProduct* owner) : PlugInBase(owner, Id) {}

GDI_Plugin::~GDI_Plugin()
{
    // Cutting the link first keeps a queued job from entering an object that is being destroyed.
    link_.Cut();
    listener_.UnlistenAll();
    StopTracking();
    if (GetState() != Stopped) {
        ChangeState(Stopped);
    }
}

std::int32_t GDI_Plugin::SetReady()
{
    const std::int32_t before = GetState();
    ChangeState(Starting);
    IProduct* owner = GetOwner();
    if (displays_ == nullptr || dynamic_cast<IPlugin*>(displays_) == nullptr ||
        dynamic_cast<IPlugin*>(displays_)->GetState() != Ready) {
        displays_ = PluginAs<IDisplay>(owner, PluginIds::Displays);
    }
    storage_ = dynamic_cast<IStorage*>(owner);
    SetDependencies({PluginIds::Displays});
    if (owner != nullptr) {
        listener_.ListenTyped(owner, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
    if (CheckDependenciesReady()) {
        PostLoad();
    }
    return before;
}

void GDI_Plugin::OnStop() { link_.Cut(); }

void GDI_Plugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    if (pluginId == PluginIds::Displays && CheckDependenciesReady()) {
        PostLoad();
    }
}

void GDI_Plugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::Displays || args == nullptr) {
        return;
    }
    if (args->name == "ConfigChanged") {
        PostLoad();
    } else if (args->name == "SettingChanged" && displays_ != nullptr) {
        std::vector<DisplayInfo> screens;
        displays_->GetScreens(screens);
        for (const auto& screen : screens) {
            const std::uint32_t key = KeyOf(screen.displayId);
            GdiSettings settings;
            // Screens without a stored record are passed over; they get one from LoadDisplays.
            if (GetSettings(key, settings)) {
                static_cast<void>(PostApply(key, settings, false));
            }
        }
    }
}

std::uint32_t GDI_Plugin::KeyOf(std::uint32_t display)
{
    // An id resolved to 0x20005 gives 0x10000 + 5 = 0x10005. A finished key passes through here
    // again, for instance when RaiseReadBack hands it to GetVcp, so resolving a key has to leave
    // its low 16 bits unchanged.
    return KeyBase + (ResolveDisplayThrough(displays_, display) & 0xFFFF);
}

bool GDI_Plugin::PostJob(std::shared_ptr<ILumiraJob> job)
{
    IExecute* executor = GetExecutor();
    return executor != nullptr &&
           executor->ExecuteAsync(Delegate(std::move(job)), nullptr, PostKind::InlineOrPriority);
}

void GDI_Plugin::PostLoad()
{
    // The job captures the link by value and asks it for the plug-in when it runs; after a stop
    // Hold() yields nothing and the load is skipped.
    auto load = std::make_shared<ActionJob>([link = link_.Link()](ActionJob&, JobResult&, IWorkToken*) {
        if (const auto plugin = link.Hold()) {
            plugin->LoadDisplays();
        }
    });
    static_cast<void>(PostJob(std::move(load)));
}

bool GDI_Plugin::PostApply(std::uint32_t key, const GdiSettings& settings, bool save)
{
    return PostJob(
        std::make_shared<ApplyGDIJob<GDI_Plugin>>(&GDI_Plugin::ApplySettings, link_.Link(), key, settings, save));
}

void GDI_Plugin::LoadDisplays()
{
    std::vector<DisplayInfo> screens;
    if (displays_ != nullptr) {
        displays_->GetScreens(screens);
    }
    for (const auto& screen : screens) {
        const std::uint32_t key = KeyOf(screen.displayId);
        GdiSettings settings;
        GdiUserGains gains;
        GammaRamp ramp;
        GammaRampBlock block = ramp.rampBlock;
        if (ReadSettingsFile(screen, settings, gains)) {
            // The user preset shows the user's own gains.
            if (settings.preset == GdiSettings::UserPreset) {
                settings.red = gains.red;
                settings.green = gains.green;
                settings.blue = gains.blue;
            }
            if (settings.rampTableSaved != 0) {
                static_cast<void>(ReadRampFile(screen, block)); // the identity stays when it cannot be read
            }
        }
        StoreSettings(key, settings);
        StoreUserGains(key, gains);
        ramp.deviceName = Platform::Utf8ToUtf16(screen.adapterDeviceName);
        ramp.SetParameters(settings);
        if (settings.rampTableSaved != 0) {
            ramp.rampBlock = block;
        }
        // The ramp must be in the table before ApplySettings, which fetches it from there by key
        // and gives up without it.
        ramps_.Set(key, ramp);
        static_cast<void>(ApplySettings(key, settings, false));
    }
    // Ready is reported even when no screen was found or an apply failed.
    ChangeState(Ready);
}

bool GDI_Plugin::FindDisplay(std::uint32_t key, DisplayInfo& record)
{
    if (displays_ == nullptr) {
        return false;
    }
    std::vector<DisplayInfo> screens;
    displays_->GetScreens(screens);
    for (const auto& screen : screens) {
        // Only the low 16 bits are compared, so key 0x10005 finds the screen with id 0x20005. Of
        // several screens that share them, the first one wins.
        if ((screen.displayId & 0xFFFF) == (key & 0xFFFF)) {
            record = screen;
            return true;
        }
    }
    return displays_->GetDisplayInfo(key, record);
}

bool GDI_Plugin::ApplySettings(std::uint32_t key, GdiSettings settings, bool save)
{
    return ApplyRamp(key, settings, save, false);
}

// True says that the display and its ramp were found and the build was run; a save that fails does
// not change the result.
bool GDI_Plugin::ApplyRamp(std::uint32_t key, const GdiSettings& settings, bool save, bool compensated)
{
    DisplayInfo record;
    if (!FindDisplay(key, record)) {
        return false;
    }
    GammaRamp ramp;
    if (!GetRamp(key, ramp)) {
        return false;
    }
    // Every apply starts again from the stored ramp, which keeps its entry as it was.
    ramp.SetParameters(settings);
    if (compensated) {
        ramp.buildCompensated();
    } else {
        ramp.build();
    }
    if (save) {
        static_cast<void>(SaveSettings(key));
    }
    return true;
}

bool GDI_Plugin::SaveSettings(std::uint32_t key)
{
    DisplayInfo record;
    if (!FindDisplay(key, record)) {
        return false;
    }
    // Taken from the table when the save runs, so a newer change stored in the meantime is written
    // too.
    GdiSettings settings;
    if (!GetSettings(key, settings)) {
        return false;
    }
    // A failed write leaves the previous file; the next save tries again.
    static_cast<void>(WriteSettingsFile(record, settings, UserGains(key)));
    GammaRamp ramp;
    if (settings.rampTableSaved != 0 && GetRamp(key, ramp)) {
        static_cast<void>(WriteRampFile(record, ramp.rampBlock));
    }
    return true;
}

GdiUserGains GDI_Plugin::UserGains(std::uint32_t key) const
{
    GdiUserGains gains;
    userGains_.Get(key, gains);
    return gains;
}

GdiSettings GDI_Plugin::DefaultsFor(std::uint32_t key) const
{
    GdiSettings settings;
    // With a ramp present the flag is 1, and the save after a reset therefore writes the ramp file
    // as well.
    settings.rampTableSaved = HasRamp(key) ? 1 : 0;
    return settings;
}

// The order here is current, maximum, minimum, whereas GetVcp gives minimum, maximum, value;
// RaiseReadBack has to turn them round.
void GDI_Plugin::RaiseVcp(std::uint32_t key, std::int32_t code, std::int32_t current, std::int32_t maximum,
                          std::int32_t minimum)
{
    if (IProduct* owner = GetOwner()) {
        const VcpEventArgs args(key, code, current, maximum, minimum);
        owner->RaiseData(Id, &args);
    }
}

void GDI_Plugin::RaiseReadBack(std::uint32_t key, std::int32_t code)
{
    std::int32_t minimum = 0, maximum = 0, value = 0;
    if (GetVcp(key, code, minimum, maximum, value)) {
        RaiseVcp(key, code, value, maximum, minimum);
    }
}

} // namespace Lumira
