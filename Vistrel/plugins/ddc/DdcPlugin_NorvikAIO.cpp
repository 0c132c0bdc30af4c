/*
 * Splits on the platform test made at start. On a supported platform DDC work is refused,
 * enumeration only sets the ready state and loads the night schedule, and data events are dropped.
 * Elsewhere a configuration change clears the cache and asks for a delayed enumeration, and the
 * refresh rebuilds the channels, waits for slow monitors, fills the cache with a fixed set of
 * codes and only then reports ready. HDR changes take a separate path: the event handler queues a
 * job for the worker, which reaches the plug-in through a weak link and sets the settle time on
 * the product display's channel.
 */
#include "Vistrel/plugins/ddc/DdcPlugin_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/plugins/ddc/DdcChannel.h"
#include "Vistrel/plugins/ddc/DdcChannelSelection.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/ddc/ISdkAPI.h"

#include "Vistrel/display/DdcTiming.h"

namespace Lumira {

namespace {

// The ApplicationEnableKey value at which the refresh reads DisplayMode straight after the key.
constexpr std::int32_t ApplicationKeyReadsMode = 91;
// The ColorPreset value at which the refresh also reads the three gains; with another preset they
// stay out of the cache.
constexpr std::int32_t UserPresetWithGains = 11;
constexpr std::int32_t GainCodes[] = {VcpCode::RedGain, VcpCode::GreenGain, VcpCode::BlueGain};

} // namespace

// Carries the HDR state from the event to the worker. It holds the plug-in only while it runs, and
// reports Done even when the plug-in has gone, since nothing is left to settle.
class DdcPlugin_NorvikAIO::HdrSettleJob : public LumiraJobBase {
public:
    HdrSettleJob(WeakLink<DdcPlugin_NorvikAIO> link, std::int32_t hdr)
        : LumiraJobBase(HdrSettleJobId), link_(std::move(link)), hdr_(hdr)
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        if (const auto plugin = link_.Hold()) {
            plugin->SettleProductDisplay(hdr_);
        }
        return JobResult{nullptr, JobResult::Done};
    }

private:
    WeakLink<DdcPlugin_NorvikAIO> link_;
    std::int32_t hdr_;
};

DdcPlugin_NorvikAIO::DdcPlugin_NorvikAIO(IProduct* owner) : DdcPlugin(owner), NightModeSchedule(owner, *this) {}

DdcPlugin_NorvikAIO::~DdcPlugin_NorvikAIO()
{
    // The worker and the event handlers reach the schedule, which goes first.
    StopEventsAndWorker();
    StopScheduleTimer();
    link_.Cut();
}

std::int32_t DdcPlugin_NorvikAIO::SetReady()
{
    // Stored before the base start, because the overrides branch on it and it reads as unsupported
    // (0) until then.
    platform_.store(TestSystemInfo::IsSupportedPlatform() ? 1 : 0);
    return DdcPlugin::SetReady();
}

void DdcPlugin_NorvikAIO::OnStop() { StopScheduleTimer(); }

bool DdcPlugin_NorvikAIO::QueryInterface(std::string_view name, void** out)
{
    // The cast comes before the conversion to void*, because the schedule is a second base and its
    // address can differ from that of the plug-in. A null out falls through to the base.
    if (out != nullptr && name == "INightModeSchedule") {
        *out = static_cast<INightModeSchedule*>(this);
        return true;
    }
    return DdcPlugin::QueryInterface(name, out);
}

bool DdcPlugin_NorvikAIO::IsDisplaySupported(std::uint32_t display)
{
    return !OnSupportedPlatform() && DdcPlugin::IsDisplaySupported(display);
}

bool DdcPlugin_NorvikAIO::Enumerate(Token* token, std::uint32_t delayMs)
{
    // The supported branch uses neither the token nor the delay: no job is posted, so the token
    // stays as the caller passed it.
    if (!OnSupportedPlatform()) {
        return DdcPlugin::Enumerate(token, delayMs);
    }
    ChangeState(Ready);
    LoadNightSchedule();
    return true;
}

std::shared_ptr<IDdcChannel> DdcPlugin_NorvikAIO::CreateChannel(std::uint32_t display)
{
    const DdcChannelKind kind = SelectDdcChannelKind(GetOwner(), display);
    auto channel = MakeDdcChannel(kind, GetOwner(), display);
    // While its channels are built this plug-in knows no model, so the Marlo
    // test of the selection cannot hold: the new channel's own model decides.
    // The second channel finds the capability string in the registry.
    if (kind == DdcChannelKind::NorvikAIO && TestSystemInfo::IsMarloModel(channel->GetModel())) {
        channel.reset();
        channel = MakeDdcChannel(DdcChannelKind::Tazmir, GetOwner(), display);
    }
    return channel;
}

void DdcPlugin_NorvikAIO::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (OnSupportedPlatform()) {
        return;
    }
    // HDR events match by prefix, the configuration event below by its whole name. An HDR event
    // ends here even when its argument has another type or the plug-in is not ready, so it never
    // reaches the menu refresh.
    if (sourceId == PluginIds::Displays && args != nullptr && args->name.starts_with(GlobalNames::HdrEvent)) {
        const auto* hdr = dynamic_cast<const HDREventArg*>(args);
        if (hdr != nullptr && GetState() == Ready) {
            PostHdrSettle(hdr->hdr);
        }
        return;
    }
    if (sourceId == PluginIds::Displays && args != nullptr && args->name == GlobalNames::ConfigChangedEvent) {
        // Cleared now rather than at the delayed refresh, so callers do not get values from the
        // old configuration in between.
        Cache().Clear();
        // A worker that takes no job (only while it stops) leaves the plug-in not ready, as it should.
        static_cast<void>(Enumerate(nullptr, DdcTiming::kConfigChangeDelayMs));
        return;
    }
    if (auto* menu = ExistingPluginAs<IContextMenu>(GetOwner(), PluginIds::ContextMenu)) {
        menu->Refresh();
    }
}

void DdcPlugin_NorvikAIO::PostHdrSettle(std::int32_t hdr)
{
    IExecute* executor = GetExecutor();
    if (executor == nullptr) {
        return;
    }
    std::shared_ptr<IWorkToken> token;
    executor->ExecuteOn(WorkerThread(), Delegate(std::make_shared<HdrSettleJob>(link_.Link(), hdr)), &token,
                        PostKind::InlineOrPriority);
}

void DdcPlugin_NorvikAIO::SettleProductDisplay(std::int32_t hdr)
{
    // Checked again because the state can change between the event and the job.
    if (GetState() != Ready) {
        return;
    }
    const std::uint32_t display = TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner()));
    // Either condition is enough: a type 8 adapter, or a product display that is an internal
    // panel. The panel test runs only without such an adapter.
    if (!TestSystemInfo::HasType8Adapter() &&
        !IsInternalPanelDisplay(GetOwner(), display, &TestSystemInfo::IsTessupSystem)) {
        return;
    }
    // Looks up an existing channel only; a display without one is left alone.
    if (const auto channel = GetChannel(display, false)) {
        channel->SetSettleTime(hdr != 0 ? DdcTiming::kHdrOnSettleMs : DdcTiming::kHdrOffSettleMs);
    }
}

void DdcPlugin_NorvikAIO::WaitForMonitors(const std::vector<DisplayInfo>& records)
{
    // Each pass waits, re-enumerates through the driver if there is one, waits again and then asks
    // the displays. It returns early once they answer; after the last pass it gives up, and the
    // refresh carries on with the displays that do.
    for (int pass = 0; pass < DdcTiming::kMonitorWaitPasses; ++pass) {
        DdcTiming::Wait(DdcTiming::kMonitorWaitMs);
        if (ISdkAPI* driver = GetSharedDriver()) {
            static_cast<void>(driver->Reenumerate()); // the support check below tells
        }
        DdcTiming::Wait(DdcTiming::kAfterReenumerationMs);
        bool allAnswer = true;
        for (const auto& record : records) {
            auto* channel = dynamic_cast<DdcChannel*>(GetChannel(record.displayId, true).get());
            // A channel that is not a DdcChannel has no capabilities to parse here, so it does not
            // hold up the wait.
            if (channel == nullptr) {
                continue;
            }
            channel->ParseCapabilities();
            if (!channel->IsSupported()) {
                allAnswer = false;
                break;
            }
        }
        if (allAnswer) {
            return;
        }
    }
}

// A failed read leaves the cache untouched. Its 0 looks like a real 0, which does no harm to
// callers that compare with 91 or 11.
std::int32_t DdcPlugin_NorvikAIO::ReadIntoCache(IDdcChannel& channel, std::int32_t code)
{
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t current = 0;
    if (!channel.GetVCPFeature(code, minimum, maximum, current)) {
        return 0;
    }
    Cache().UpdateFromRead(channel.GetDisplayId(), code, minimum, maximum, current, VCPCache::NextSequence());
    return current;
}

void DdcPlugin_NorvikAIO::ReadRefreshCodes(IDdcChannel& channel)
{
    if (ReadIntoCache(channel, VcpCode::ApplicationEnableKey) == ApplicationKeyReadsMode) {
        ReadIntoCache(channel, VcpCode::DisplayMode);
    }
    ReadIntoCache(channel, VcpCode::FirmwareLevel);
    ReadIntoCache(channel, VcpCode::DisplayMode);
    ReadIntoCache(channel, VcpCode::Contrast);
    // With preset 11 three more reads follow, red, green and blue; with 5, say, the next read is
    // the input source.
    if (ReadIntoCache(channel, VcpCode::ColorPreset) == UserPresetWithGains) {
        for (const std::int32_t gain : GainCodes) {
            ReadIntoCache(channel, gain);
        }
    }
    ReadIntoCache(channel, VcpCode::InputSource);
}

void DdcPlugin_NorvikAIO::Refresh()
{
    Cache().Clear();
    Cache().SetEnabled(true);
    std::vector<DisplayInfo> records;
    if (IDisplay* displays = Displays()) {
        displays->GetActiveDisplays(records);
    }
    RebuildChannels(records);
    // The flag starts at 1, so the first refresh skips this check. On later ones, a single display
    // without the version code starts one wait that covers the whole list.
    if (firstRefresh_.load() == 0) {
        for (const auto& record : records) {
            if (!GetChannel(record.displayId, true)->GetSupportedValues(VcpCode::VcpVersion, nullptr)) {
                WaitForMonitors(records);
                break;
            }
        }
    }
    for (const auto& record : records) {
        const auto channel = GetChannel(record.displayId, true);
        // Asked again after the wait, so a monitor that is still silent is passed over instead of
        // being sent a series of reads.
        if (channel->GetSupportedValues(VcpCode::VcpVersion, nullptr)) {
            ReadRefreshCodes(*channel);
        }
    }
    firstRefresh_.store(0);
    // Comes after the reads, so callers held back by the ready state find the cache already
    // filled.
    ChangeState(Ready);
    LoadNightSchedule();
}

} // namespace Lumira
