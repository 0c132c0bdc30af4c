/*
 * Keeps three tables, of endpoint controls, friendly names and displays, and serves volume and
 * mute calls from them by master, endpoint id or display id. SetReady fills them: displays first,
 * then the platform callback, then the active endpoints, and the default device last, since each
 * step uses the one before. Volume sets run as jobs on two workers, while mute sets and reads run
 * on the caller's thread. The platform's callbacks keep the tables current and raise events.
 * tableMutex_ is taken inside masterLock_, not the other way round, and is released before
 * platform calls and events.
 */
#include "Vistrel/plugins/volume/VolumePlugin.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T2.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraThread.h"

#include "Platform/core/Guid.h"
#include "Platform/core/Text.h"
#include "Platform/devices/SetupApi.h"
#include "Platform/display/DisplayDevices.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Lumira {

namespace Audio = Platform::Audio;

namespace {

// Adding 0.5 before the cast rounds to the nearest percent for levels from zero up: 0.346 becomes
// 34.6, then 35.1, then 35, where a bare cast would give 34.
std::int32_t Percent(float scalar) { return static_cast<std::int32_t>(scalar * 100.0f + 0.5f); }

// A null control or a failed read gives 0, which a caller cannot tell from a device turned all the
// way down.
std::int32_t ReadPercent(const std::shared_ptr<Audio::AudioEndpointVolume>& control)
{
    float level = 0;
    return control && SUCCEEDED(control->GetMasterVolumeLevelScalar(&level)) ? Percent(level) : 0;
}

// A null control or a failed read counts as not muted.
bool ReadMute(const std::shared_ptr<Audio::AudioEndpointVolume>& control)
{
    bool mute = false;
    return control && SUCCEEDED(control->GetMute(&mute)) && mute;
}

} // namespace

VolumePlugin::VolumePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

VolumePlugin::~VolumePlugin()
{
    // The workers stop before anything else goes, because their jobs use the endpoint tables that
    // ReleaseEndpoints empties.
    LumiraThread::StopAndDelete(masterWorker_);
    LumiraThread::StopAndDelete(deviceWorker_);
    // Waits for a set still running on a worker whose stop gave up on it.
    link_.Cut();
    // The platform was given a plain pointer to this object, so its callbacks must be unregistered
    // while the members they use still exist.
    ReleaseEndpoints();
}

bool VolumePlugin::GetName(std::string& name) const
{
    name = "VolumePlugin";
    return true;
}

// Returns the state held before the call, not the one reached. A repeated call is allowed:
// EnumerateEndpoints drops the old tables and callbacks before it builds new ones.
std::int32_t VolumePlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    EnumerateEndpoints();
    ChangeState(Ready);
    return previous;
}

// Runs at the start of every enumeration and again in the destructor. It leaves masterId_, status_
// and displays_ as they are; enumeration replaces those itself.
void VolumePlugin::ReleaseEndpoints()
{
    bool registered = false;
    {
        std::lock_guard lock(tableMutex_);
        // Reading and clearing the flag in one step means that a second call finds false and does
        // not unregister again.
        registered = std::exchange(registered_, false);
    }
    // First, so that no device arriving on the platform's thread adds a
    // control to the tables after they were taken.
    if (registered) {
        Audio::UnregisterEndpointNotificationCallback(this);
    }
    // The controls are moved into this local map so that they can be unregistered without the
    // lock, which OnNotify takes too. The map keeps them alive until the loop is done.
    std::map<std::string, Control> endpoints;
    {
        std::lock_guard lock(tableMutex_);
        endpoints.swap(endpoints_);
        names_.clear();
        master_.reset();
    }
    for (auto& [id, control] : endpoints) {
        if (control) {
            control->UnregisterControlChangeNotify(this);
        }
    }
}

// The callback is registered before the endpoints are listed, so a device that arrives between the
// two steps is still noticed. If registration fails, no endpoint is activated and the tables stay
// empty, but the default device is still looked up.
void VolumePlugin::EnumerateEndpoints()
{
    ReleaseEndpoints();
    for (auto* worker : {&masterWorker_, &deviceWorker_}) {
        // On a repeated enumeration the existing worker is kept and only Start is called again.
        if (!*worker) {
            *worker = std::make_unique<LumiraThread>();
        }
        (*worker)->Start();
    }
    // The display list has to be there before the endpoint loop, which writes endpoint ids into
    // its entries.
    ListDisplays();

    const bool registered = SUCCEEDED(Audio::RegisterEndpointNotificationCallback(this));
    {
        std::lock_guard lock(tableMutex_);
        registered_ = registered;
    }
    if (registered) {
        for (const auto& endpoint : Audio::ActiveRenderEndpoints()) {
            Control control = Audio::ActivateEndpointVolume(endpoint.id);
            // An endpoint that cannot be activated is left out of both tables, so GetEndpoints
            // does not offer a device that could not be controlled.
            if (!control) {
                continue;
            }
            {
                std::lock_guard lock(tableMutex_);
                names_[endpoint.id] = endpoint.friendlyName;
                endpoints_[endpoint.id] = control;
                for (auto& device : displays_) {
                    // The empty check keeps a display without a container from pairing with an
                    // endpoint that has none either. Case is ignored because MatchContainerIds
                    // writes upper case and an endpoint may spell its id otherwise. Only the first
                    // matching display gets the endpoint.
                    if (!device.containerId.empty() && Platform::EqualsIgnoreCase(device.containerId, endpoint.containerId)) {
                        device.endpointId = endpoint.id;
                        break;
                    }
                }
            }
            // Only a null callback is refused.
            static_cast<void>(control->RegisterControlChangeNotify(this));
        }
    }
    // Comes last because the master control is looked up in endpoints_, which the loop above has
    // just filled.
    FindDefaultDevice();
}

// Builds the list locally and swaps it in under the lock at the end, so readers see either the old
// list or the complete new one.
void VolumePlugin::ListDisplays()
{
    std::vector<VolumeDevice> list;
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD i = 0; Platform::EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
        Platform::DISPLAY_DEVICEW monitor;
        // Only the first monitor of each adapter is looked at, and an adapter without an active
        // one gets no entry.
        if (!Platform::EnumDisplayDevicesW(adapter.DeviceName.c_str(), 0, &monitor, 0) ||
            (monitor.StateFlags & Platform::DISPLAY_DEVICE_ACTIVE) == 0) {
            continue;
        }
        VolumeDevice device;
        // The number follows the adapter's index, not the entry's place in the list: index 1 gives
        // 0x10002 even if index 0 was skipped. The lowest id is 0x10001, which leaves 0 free to
        // mean no display.
        device.display = 0x10000 + (i + 1);
        device.monitorDeviceId = Platform::Utf16ToUtf8(monitor.DeviceID);
        list.push_back(std::move(device));
    }
    MatchContainerIds(list);
    std::lock_guard lock(tableMutex_);
    displays_ = std::move(list);
}

// Entries that no device matches keep an empty containerId, and EnumerateEndpoints then gives them
// no endpoint.
void VolumePlugin::MatchContainerIds(std::vector<VolumeDevice>& list)
{
    const HDEVINFO set = Platform::SetupDiGetClassDevs(GUID_DEVCLASS_MONITOR, DIGCF_PRESENT);
    if (set == INVALID_DEVINFO_VALUE) {
        return;
    }
    SP_DEVINFO_DATA device;
    for (DWORD i = 0; Platform::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        GUID container;
        DEVPROPTYPE type = 0;
        if (!Platform::SetupDiGetDeviceProperty(set, &device, &DEVPKEY_Device_ContainerId, &type,
                                                reinterpret_cast<BYTE*>(&container), sizeof(container), nullptr, 0) ||
            type != DEVPROP_TYPE_GUID) {
            continue;
        }
        // The driver key as a 256-byte wide text, terminated within it whatever the device sent.
        std::array<char16_t, 128> driver{};
        if (!Platform::SetupDiGetDeviceProperty(set, &device, &DEVPKEY_Device_Driver, &type,
                                                reinterpret_cast<BYTE*>(driver.data()),
                                                static_cast<DWORD>(sizeof(driver) - sizeof(char16_t)), nullptr, 0) ||
            type != DEVPROP_TYPE_STRING) {
            continue;
        }
        // The view is measured up to the first zero. The array starts zeroed and only 254 of its
        // 256 bytes are offered to the call, so its last element stays zero.
        const std::string driverKey = Platform::Utf16ToUtf8(std::u16string_view(driver.data()));
        // An empty key would be found at position 0 of any monitor id, and the first display would
        // get a container that is not its own.
        if (driverKey.empty()) {
            continue;
        }
        for (auto& entry : list) {
            // Called without flags, EnumDisplayDevices gives a monitor id that ends in the driver
            // key, a class GUID and a number such as 0001. Finding the key inside the id therefore
            // ties the device to its display.
            if (entry.monitorDeviceId.find(driverKey) != std::string::npos) {
                entry.containerId = Platform::FormatGuid(container, Platform::GuidFormat::BracedUpper);
                break;
            }
        }
    }
    // The only earlier return is the one for an invalid set, so an opened set is always released
    // here.
    Platform::SetupDiDestroyDeviceInfoList(set);
}

// Asks the platform before taking the lock, then updates status, id and control together. A failed
// lookup clears the id and makes Usable false. A default device missing from endpoints_ keeps its
// id but leaves master_ null.
void VolumePlugin::FindDefaultDevice()
{
    std::string id;
    const HRESULT status = Audio::GetDefaultAudioEndpoint(&id);
    std::lock_guard lock(tableMutex_);
    status_ = status;
    masterId_ = SUCCEEDED(status) ? id : std::string();
    const auto found = endpoints_.find(masterId_);
    master_ = found != endpoints_.end() ? found->second : nullptr;
}

// Hands out a shared pointer, so the caller can go on using the control after the lock is
// released, even if the device is removed meanwhile.
VolumePlugin::Control VolumePlugin::MasterControl()
{
    std::lock_guard lock(tableMutex_);
    return master_;
}

VolumePlugin::Control VolumePlugin::DeviceControl(const std::string& id)
{
    std::lock_guard lock(tableMutex_);
    const auto found = endpoints_.find(id);
    return found != endpoints_.end() ? found->second : nullptr;
}

// Tells whether the last default device lookup succeeded, and gates the calls for single endpoints
// as well as those for the master. status_ starts at -1, a failure code, so nothing is usable
// before the first enumeration.
bool VolumePlugin::Usable()
{
    std::lock_guard lock(tableMutex_);
    return SUCCEEDED(status_);
}

// Must be called without tableMutex_ held, since a listener may call back into methods that take
// it. Without an owner the event is dropped.
void VolumePlugin::Raise(const char* name)
{
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs args{std::string(name)};
        owner->RaiseData(Id, &args);
    }
}

// Returns true whether or not a job was queued; the level reached is known only to
// ApplyMasterVolume, whose result is not passed on.
bool VolumePlugin::SetMasterVolume(std::int32_t percent)
{
    std::lock_guard lock(masterLock_);
    if (IExecute* executor = GetExecutor(); executor && masterWorker_) {
        auto job = std::make_shared<MemberFuncJob_T_T1<VolumePlugin, std::int32_t, std::int32_t>>(
            link_.Link(), &VolumePlugin::ApplyMasterVolume, percent);
        executor->ExecuteOn(masterWorker_.get(), Delegate(job), nullptr, PostKind::InlineOrPriority);
    }
    return true;
}

std::int32_t VolumePlugin::ApplyMasterVolume(std::int32_t percent)
{
    // No master lock here: a caller already on the master thread runs the job
    // inline while its queuing holds that lock.
    const Control master = MasterControl();
    if (!master) {
        return 0;
    }
    // Only the upper end is capped: 150 becomes 100 and is sent as 1.0, while -20 goes to the
    // platform as -0.2. If the platform refuses that, the read below returns the unchanged level.
    const std::int32_t value = std::min(percent, 100);
    // Without a usable default the capped request is returned and the device is left alone.
    if (!Usable()) {
        return value;
    }
    // The level read back below is the answer.
    static_cast<void>(master->SetMasterVolumeLevelScalar(static_cast<float>(value) / 100.0f));
    float level = 0;
    return SUCCEEDED(master->GetMasterVolumeLevelScalar(&level)) ? Percent(level) : value;
}

std::int32_t VolumePlugin::GetMasterVolume()
{
    std::lock_guard lock(masterLock_);
    return Usable() ? ReadPercent(MasterControl()) : 0;
}

// The result is the mute state, not success: unmuting a device returns false when it works. False
// also comes back when there is no master.
bool VolumePlugin::SetMute(bool mute)
{
    std::lock_guard lock(masterLock_);
    const Control master = MasterControl();
    if (!master) {
        return false;
    }
    if (!Usable()) {
        return mute;
    }
    // The state read back below is the answer.
    static_cast<void>(master->SetMute(mute));
    return ReadMute(master);
}

std::int32_t VolumePlugin::GetMute()
{
    std::lock_guard lock(masterLock_);
    return Usable() && ReadMute(MasterControl()) ? 1 : 0;
}

bool VolumePlugin::GetEndpoints(std::map<std::string, std::string>& endpoints)
{
    std::lock_guard lock(tableMutex_);
    endpoints = names_;
    return true;
}

bool VolumePlugin::GetMasterEndpoint(std::string& id)
{
    std::lock_guard lock(tableMutex_);
    id = masterId_;
    return true;
}

bool VolumePlugin::SelectMasterEndpoint(const std::string& id)
{
    std::lock_guard master(masterLock_);
    Control previous;
    std::string previousId;
    {
        std::lock_guard lock(tableMutex_);
        // Choosing the current master succeeds at once, without asking the system.
        if (id == masterId_) {
            return true;
        }
        const auto found = endpoints_.find(id);
        if (found == endpoints_.end()) {
            return false;
        }
        // The old control and id are kept so that a refusal below can put both back. The lock ends
        // before the system is asked, because OnDefaultDeviceChanged takes it too.
        previous = std::exchange(master_, found->second);
        previousId = std::exchange(masterId_, id);
    }
    // The master is set first so the system's notice finds it already; a
    // system that keeps its default keeps the master too.
    if (FAILED(Audio::SetDefaultEndpoint(id))) {
        std::lock_guard lock(tableMutex_);
        master_ = std::move(previous);
        masterId_ = std::move(previousId);
        return false;
    }
    return true;
}

// Works like SetMasterVolume but with its own lock and worker, so queuing a device set does not
// wait for masterLock_. True does not mean that the id is known.
bool VolumePlugin::SetEndpointVolume(const std::string& id, std::int32_t percent)
{
    std::lock_guard lock(deviceJobLock_);
    if (IExecute* executor = GetExecutor(); executor && deviceWorker_) {
        auto job = std::make_shared<MemberFuncJob_T_T2<VolumePlugin, std::int32_t, std::string, std::int32_t>>(
            link_.Link(), &VolumePlugin::ApplyDeviceVolume, id, percent);
        executor->ExecuteOn(deviceWorker_.get(), Delegate(job), nullptr, PostKind::InlineOrPriority);
    }
    return true;
}

// Looks the control up when the job runs, not when it was queued, so a device removed in between
// gives 0 and nothing is set.
std::int32_t VolumePlugin::ApplyDeviceVolume(std::string id, std::int32_t percent)
{
    const Control control = DeviceControl(id);
    if (!control) {
        return 0;
    }
    std::int32_t value = std::min(percent, 100);
    if (Usable()) {
        // The level read back below is the answer.
        static_cast<void>(control->SetMasterVolumeLevelScalar(static_cast<float>(value) / 100.0f));
        float level = 0;
        if (SUCCEEDED(control->GetMasterVolumeLevelScalar(&level))) {
            value = Percent(level);
        }
    }
    return value;
}

bool VolumePlugin::SetEndpointMute(const std::string& id, bool mute)
{
    const Control control = DeviceControl(id);
    // A missing master makes this fail as well, even if the addressed device has a control.
    if (!control || !MasterControl()) {
        return false;
    }
    if (!Usable()) {
        return mute;
    }
    // The state read back below is the answer.
    static_cast<void>(control->SetMute(mute));
    return ReadMute(control);
}

std::int32_t VolumePlugin::GetEndpointVolume(const std::string& id)
{
    return Usable() ? ReadPercent(DeviceControl(id)) : 0;
}

std::int32_t VolumePlugin::GetEndpointMute(const std::string& id)
{
    return Usable() && ReadMute(DeviceControl(id)) ? 1 : 0;
}

std::vector<VolumePlugin::VolumeDevice> VolumePlugin::Displays()
{
    std::lock_guard lock(tableMutex_);
    return displays_;
}

std::string VolumePlugin::FindDisplayEndpoint(std::uint32_t display)
{
    std::lock_guard lock(tableMutex_);
    for (const auto& device : displays_) {
        if (device.display == display) {
            return device.endpointId;
        }
    }
    return {};
}

std::uint32_t VolumePlugin::GetDefaultDisplay()
{
    std::lock_guard lock(tableMutex_);
    for (const auto& device : displays_) {
        // Without the empty check, a display that has no endpoint would match an empty masterId_
        // after a failed default lookup.
        if (!device.endpointId.empty() && device.endpointId == masterId_) {
            return device.display;
        }
    }
    return 0;
}

// Returns true for a display without speakers and also when the selection is refused.
// FindDisplayEndpoint has released tableMutex_ by the time SelectMasterEndpoint locks it, which
// matters because std::mutex cannot be locked twice by one thread.
bool VolumePlugin::SetDefaultDisplay(std::uint32_t display)
{
    if (const auto id = FindDisplayEndpoint(display); !id.empty()) {
        SelectMasterEndpoint(id);
    }
    return true;
}

bool VolumePlugin::SetDisplayVolume(std::uint32_t display, std::int32_t percent)
{
    if (const auto id = FindDisplayEndpoint(display); !id.empty()) {
        SetEndpointVolume(id, percent);
    }
    return true;
}

bool VolumePlugin::SetDisplayMute(std::uint32_t display, bool mute)
{
    if (const auto id = FindDisplayEndpoint(display); !id.empty()) {
        SetEndpointMute(id, mute);
    }
    return true;
}

std::int32_t VolumePlugin::GetDisplayVolume(std::uint32_t display)
{
    const auto id = FindDisplayEndpoint(display);
    return id.empty() ? 0 : GetEndpointVolume(id);
}

bool VolumePlugin::GetDisplayMute(std::uint32_t display)
{
    const auto id = FindDisplayEndpoint(display);
    return !id.empty() && GetEndpointMute(id) != 0;
}

// One object is registered with each control, so a notice from any endpoint ends up here without
// saying which. lastMute_ starts at -1, so the first notice raises both events; a later one with
// the same mute state raises only the volume event.
HRESULT VolumePlugin::OnNotify(bool muted, float)
{
    Raise("volume.volume");
    const std::int32_t now = muted ? 1 : 0;
    std::int32_t before = 0;
    {
        std::lock_guard lock(tableMutex_);
        before = std::exchange(lastMute_, now);
    }
    if (before != now) {
        Raise("volume.mute");
    }
    return S_OK;
}

// Any state other than active counts as removal.
HRESULT VolumePlugin::OnDeviceStateChanged(std::string_view deviceId, DWORD state)
{
    const std::string id(deviceId);
    if (id.empty()) {
        return S_OK;
    }
    if (state == Audio::DEVICE_STATE_ACTIVE) {
        bool known = false;
        {
            std::lock_guard lock(tableMutex_);
            known = endpoints_.count(id) != 0;
        }
        if (!known) {
            // The notice carries only an id, so the active endpoints are searched for the friendly
            // name. An id that is not among them is not added to the tables.
            for (const auto& endpoint : Audio::ActiveRenderEndpoints()) {
                if (endpoint.id != id) {
                    continue;
                }
                if (Control control = Audio::ActivateEndpointVolume(id)) {
                    {
                        std::lock_guard lock(tableMutex_);
                        endpoints_[id] = control;
                        names_[id] = endpoint.friendlyName;
                    }
                    // Only a null callback is refused.
                    static_cast<void>(control->RegisterControlChangeNotify(this));
                }
            }
        }
        // Raised for a device that was already known, too.
        Raise("volume.device-added");
        return S_OK;
    }
    Control removed;
    bool named = false;
    bool wasMaster = false;
    {
        std::lock_guard lock(tableMutex_);
        if (const auto found = endpoints_.find(id); found != endpoints_.end()) {
            removed = found->second;
            endpoints_.erase(found);
        }
        // Only a device that was in the table is reported as removed, so a second notice for the
        // same loss stays silent.
        named = names_.erase(id) != 0;
        wasMaster = id == masterId_;
    }
    // Holders of the control keep it alive; only the notifications stop.
    if (removed) {
        removed->UnregisterControlChangeNotify(this);
    }
    if (named) {
        Raise("volume.device-removed");
    }
    // Runs after the entry is erased, so the lookup cannot pick the removed control again. The new
    // master is taken over without a master event from here.
    if (wasMaster) {
        FindDefaultDevice();
    }
    return S_OK;
}

HRESULT VolumePlugin::OnDefaultDeviceChanged(std::string_view deviceId)
{
    const std::string id(deviceId);
    {
        std::lock_guard lock(tableMutex_);
        const auto found = endpoints_.find(id);
        // Notices for an endpoint without a control are ignored. So is an id that is already the
        // master, which keeps a change made through SelectMasterEndpoint from being announced.
        if (id.empty() || found == endpoints_.end() || id == lastDefaultId_ || id == masterId_) {
            return S_OK;
        }
        lastDefaultId_ = id;
        master_ = found->second;
        masterId_ = id;
    }
    Raise("volume.masterDevice");
    return S_OK;
}

} // namespace Lumira
