/*
 * Takes colour-mode requests on the callers' threads, turns them into jobs for one worker and
 * there sends the mode's ramps or 3D table to the graphics side. SetReady and the event callbacks
 * lead to PostInitialize, the mode requests to PostMode, and both end in Post. Initialize rebuilds
 * displayInfos_ and profiles_ and then sets Ready, without which SetColorMode and Reset3DLut queue
 * nothing. ApplyColorMode looks the mode up in those maps and fills modeData_. On shutdown the
 * worker link is cut, the worker stopped, link_ cut and the profiles dropped, in that order.
 */
#include "Vistrel/color/plugins/ColorControlPlugin3D.h"

#include "Vistrel/color/plugins/ColorModeEventArgs.h"
#include "Vistrel/core/features/IColorGraphicAPI.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T2.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/display/ColorProfile3D.h"

#include "Platform/core/Text.h"

#include <cstring>
#include <map>

namespace Lumira {

namespace {

// The system events the plug-in is registered for; it does nothing with them.
constexpr std::uint32_t kDisplayChange = 1;
constexpr std::uint32_t kSessionChange = 2;
constexpr std::uint32_t kPowerBroadcast = 3;

// Packs the channels one after another, 256 entries of 2 bytes each: red at byte 0, green at 512,
// blue at 1024. That fills 1536 bytes, so MaxRampBytes must not be smaller.
std::vector<std::uint8_t> RampsOf(const ColorModeData& data)
{
    std::vector<std::uint8_t> ramps(IColorGraphicAPI::MaxRampBytes);
    std::memcpy(ramps.data(), data.red.data(), 512);
    std::memcpy(ramps.data() + 512, data.green.data(), 512);
    std::memcpy(ramps.data() + 1024, data.blue.data(), 512);
    return ramps;
}

// What the driver gets before any mode was found: identity ramps, no 3D table.
std::unique_ptr<ColorModeData> IdentityModeData()
{
    auto data = std::make_unique<ColorModeData>();
    for (int i = 0; i < 256; ++i) {
        // 257 is 65535 / 255, so the steps span the whole 16-bit range: 0 gives 0, 128 gives 32896
        // and 255 gives 65535.
        data->red[i] = data->green[i] = data->blue[i] = static_cast<std::uint16_t>(i * 257);
    }
    data->table = nullptr;
    data->tableSize = 0;
    return data;
}

} // namespace

// workerLink_ takes its pointer from workThread_ in its member initialiser, so workThread_ must
// stay declared before it. storage_ is null when the owner offers no IStorage; saving a mode then
// does nothing.
ColorControlPlugin3D::ColorControlPlugin3D(IProduct* owner)
    : PlugInBase(owner, Id), storage_(dynamic_cast<IStorage*>(owner)), workThread_(std::make_unique<LumiraThread>()),
      modeData_(IdentityModeData())
{
    workThread_->Start();
}

ColorControlPlugin3D::~ColorControlPlugin3D()
{
    listener_.UnlistenAll();
    StopTracking();
    workerLink_.Cut();
    LumiraThread::StopAndDelete(workThread_);
    link_.Cut();
    ClearProfiles();
}

bool ColorControlPlugin3D::GetName(std::string& name) const
{
    name = "ColorControlPlugin";
    return true;
}

std::int32_t ColorControlPlugin3D::SetReady()
{
    const std::int32_t before = GetState();
    ChangeState(Starting);
    IProduct* owner = GetOwner();
    auto* displaysPlugin = dynamic_cast<IPlugin*>(displays_);
    if (displays_ == nullptr || displaysPlugin == nullptr || displaysPlugin->GetState() != Ready) {
        displays_ = PluginAs<IDisplay>(owner, PluginIds::Displays);
    }
    SetDependencies({PluginIds::Displays, PluginIds::GraphicsColour});
    if (owner != nullptr) {
        for (const std::uint32_t event : {kDisplayChange, kPowerBroadcast, kSessionChange}) {
            listener_.ListenTyped(owner, event, static_cast<ISystemEvent*>(this));
        }
        listener_.ListenTyped(owner, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
    // Covers a start where both dependencies are ready already; otherwise OnPluginState queues the
    // initialisation later. The state stays Starting until Initialize has run.
    if (CheckDependenciesReady()) {
        PostInitialize();
    }
    return before;
}

void ColorControlPlugin3D::OnStop()
{
    // The link goes before the worker: from here Post finds no worker and returns false, so
    // nothing new is queued on a thread about to be deleted.
    workerLink_.Cut();
    LumiraThread::StopAndDelete(workThread_);
    // Waits for a job still running on a worker the stop gave up on.
    link_.Cut();
    ClearProfiles();
}

void ColorControlPlugin3D::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    if (SetDependencyState(pluginId, state) && CheckDependenciesReady() && GetState() != Ready) {
        PostInitialize();
    }
}

void ColorControlPlugin3D::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId == PluginIds::Displays && args != nullptr && args->name == "ConfigChanged") {
        PostInitialize();
    }
}

bool ColorControlPlugin3D::GetDisplays(std::vector<DisplayInfo>& displays)
{
    return displays_ != nullptr && displays_->GetActiveDisplays(displays);
}

void ColorControlPlugin3D::SaveColorMode(std::uint32_t display, const std::string& mode)
{
    DisplayInfo record;
    if (storage_ == nullptr || displays_ == nullptr || !displayInfos_.Get(display, record)) {
        return;
    }
    std::string uid;
    displays_->GetDisplayUid(record, uid);
    static_cast<void>(storage_->SetString(IStorage::UserHive, kStoredModeValue, mode, uid));
}

void ColorControlPlugin3D::LoadColorMode(std::uint32_t display, std::string& mode)
{
    mode.clear();
    DisplayInfo record;
    // Asks the displays plug-in and not displayInfos_, so a stored mode can be read before the
    // first Initialize has filled that map.
    if (storage_ != nullptr && displays_ != nullptr && displays_->GetDisplayInfo(display, record)) {
        std::string uid;
        displays_->GetDisplayUid(record, uid);
        static_cast<void>(storage_->GetString(IStorage::UserHive, kStoredModeValue, mode, uid));
    }
    if (mode.empty()) {
        mode = "0";
    }
}

void ColorControlPlugin3D::Initialize()
{
    // Leaving Ready first makes SetColorMode ignore requests while the maps are rebuilt. Ready
    // returns last, when the graphics pointer and the profiles are in place.
    ChangeState(Starting);
    graphicsApi_.store(PluginAs<IColorGraphicAPI>(GetOwner(), PluginIds::GraphicsColour));
    LoadProfiles();
    ChangeState(Ready);
}

void ColorControlPlugin3D::LoadProfiles()
{
    ClearProfiles();
    displayInfos_.Clear();
    std::vector<DisplayInfo> displays;
    static_cast<void>(GetDisplays(displays));
    for (const auto& record : displays) {
        displayInfos_.Set(record.displayId, record);
        profiles_.Set(record.displayId, std::make_shared<ColorProfile3D>(Platform::Utf8ToUtf16(record.pnpId)));
    }
}

void ColorControlPlugin3D::ClearProfiles()
{
    std::map<std::uint32_t, std::shared_ptr<ColorProfile3D>> old;
    // The copy keeps the profiles alive past Clear(), until modeData_ no longer points into one of
    // them; old.clear() then drops these references.
    profiles_.CopyTo(old);
    profiles_.Clear();
    // The scratch record points into a profile's table; none is left to point to.
    if (modeData_) {
        modeData_->table = nullptr;
        modeData_->tableSize = 0;
    }
    old.clear();
}

// "off" needs no profile and resets the 1D ramps; another name must be found by FindMode, which
// fills modeData_. With 3D support, "Default" and "Native" send their ramps, while a name without
// a branch of its own resets the ramps and sends its table. Without 3D support a found mode sends
// just its ramps. An unknown name sends nothing, yet it is still passed to SaveColorMode and
// announced.
void ColorControlPlugin3D::ApplyColorMode(std::uint32_t display, std::string mode)
{
    SaveColorMode(display, mode);
    IColorGraphicAPI* api = graphicsApi_.load();
    // This reference keeps the profile alive for the whole call, because modeData_->table points
    // into it.
    std::shared_ptr<ColorProfile3D> profile;
    if (mode == "off") {
        if (api != nullptr) {
            static_cast<void>(api->Reset1DLut(display));
        }
    } else if (profiles_.Get(display, profile) && profile &&
               profile->FindMode(Platform::Utf8ToUtf16(mode), *modeData_) && api != nullptr) {
        const auto ramps = RampsOf(*modeData_);
        // Whether 3D tables are used follows the displays plug-in's current display.
        if (api->Is3DLutSupported(0)) {
            if (mode == "reset3DLut") {
                // nothing is sent
            } else if (mode == "Default" || mode == "Native") {
                static_cast<void>(api->Set1DLut(display, ramps.data(), ramps.size()));
            } else {
                static_cast<void>(api->Reset1DLut(display));
                if (modeData_->table != nullptr && modeData_->tableSize > 0) {
                    static_cast<void>(api->Set3DLut(display, modeData_->table,
                                                    static_cast<std::size_t>(modeData_->tableSize)));
                }
            }
        } else {
            static_cast<void>(api->Set1DLut(display, ramps.data(), ramps.size()));
        }
    }
    if (IProduct* owner = GetOwner()) {
        const ColorModeEventArgs args(mode);
        owner->RaiseData(Id, &args);
    }
}

bool ColorControlPlugin3D::IsAvailable() { return GetState() == Ready && graphicsApi_.load() != nullptr; }

void ColorControlPlugin3D::SetColorMode(std::uint32_t display, const std::string& mode)
{
    if (GetState() == Ready) {
        PostMode(display, mode);
    }
}

bool ColorControlPlugin3D::Is3DLutSupported()
{
    IColorGraphicAPI* api = graphicsApi_.load();
    return GetState() == Ready && api != nullptr && api->Is3DLutSupported(0);
}

bool ColorControlPlugin3D::Reset3DLut(std::uint32_t display)
{
    if (GetState() == Ready) {
        PostMode(display, "reset3DLut");
    }
    return true;
}

void ColorControlPlugin3D::PostInitialize()
{
    static_cast<void>(
        Post(std::make_shared<MemberFuncJob<ColorControlPlugin3D>>(link_.Link(), &ColorControlPlugin3D::Initialize)));
}

void ColorControlPlugin3D::PostMode(std::uint32_t display, const std::string& mode)
{
    // 0 is turned into a real id now, so the job keeps the display that was current at the request
    // even if another becomes current before the worker gets to it. The maps are keyed by real
    // ids.
    if (display == 0 && displays_ != nullptr) {
        display = displays_->GetCurrentDisplay();
    }
    using Job = MemberFuncJob_T2<ColorControlPlugin3D, void, std::uint32_t, std::string>;
    static_cast<void>(Post(std::make_shared<Job>(link_.Link(), &ColorControlPlugin3D::ApplyColorMode, display, mode)));
}

// False when the worker link is cut, there is no executor or the executor refuses the job.
bool ColorControlPlugin3D::Post(std::shared_ptr<ILumiraJob> job)
{
    IExecute* executor = GetExecutor();
    const auto worker = workerLink_.Link().Hold();
    return worker && executor != nullptr &&
           executor->ExecuteOn(worker.Get(), Delegate(std::move(job)), nullptr, PostKind::InlineOrPriority);
}

} // namespace Lumira
