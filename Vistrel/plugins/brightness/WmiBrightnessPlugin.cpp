/*
 * Sets and reads the internal panel's brightness through WMI, falling back on the display service
 * when the constructor cannot connect. A set is queued to the worker thread, while a read runs on
 * its caller's thread over a connection made for that call. Reads also fill the level table, which
 * the percent conversions need, and the instance name, both guarded by mutex_. A separate watcher
 * thread holds the change subscription, with its own mutex, flags and condition variable. The
 * change event carries no brightness, so listeners read it afresh. Teardown stops the worker, cuts
 * the link, then ends the watch.
 */
#include "Vistrel/plugins/brightness/WmiBrightnessPlugin.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/ILumiraWmiBrightnessService.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T1.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraThread.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/power/PowerScheme.h"
#include "Platform/wmi/Wbem.h"

#include <string_view>

namespace Lumira {

namespace {

constexpr std::string_view WmiNamespace = "root\\WMI";
constexpr std::string_view BrightnessQuery = "SELECT * FROM WmiMonitorBrightness";
constexpr std::string_view MethodsQuery = "SELECT * FROM WmiMonitorBrightnessMethods";
// The class reports brightness as an 8-bit value, so this condition holds back no event.
constexpr std::string_view EventQuery = "SELECT * FROM WmiMonitorBrightnessEvent WHERE Brightness <= 255";

// Makes a new connection on every call, so threads share no services pointer. The proxy blanket
// lets WMI act under the caller's identity; a failure at any step gives null.
std::unique_ptr<Platform::WbemServices> Connect()
{
    std::unique_ptr<Platform::WbemLocator> locator;
    if (FAILED(Platform::WbemLocator::Create(&locator))) {
        return nullptr;
    }
    std::unique_ptr<Platform::WbemServices> services;
    if (FAILED(locator->ConnectServer(WmiNamespace, &services)) ||
        FAILED(services->SetProxyBlanket(RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CALL,
                                         RPC_C_IMP_LEVEL_IMPERSONATE, EOAC_NONE))) {
        return nullptr;
    }
    return services;
}

// The first instance the query gives.
std::optional<Platform::WbemClassObject> FirstInstance(Platform::WbemServices& services, std::string_view query)
{
    std::unique_ptr<Platform::WbemEnumerator> enumerator;
    if (FAILED(services.ExecQuery("WQL", query, WBEM_FLAG_FORWARD_ONLY, &enumerator)) || !enumerator) {
        return std::nullopt;
    }
    std::vector<Platform::WbemClassObject> objects;
    ULONG returned = 0;
    // One object is requested with no time limit, so the call blocks until WMI answers. A query
    // that succeeds but matches nothing leaves returned at 0 and counts as no instance.
    if (FAILED(enumerator->Next(WBEM_INFINITE, 1, &objects, &returned)) || returned == 0 || objects.empty()) {
        return std::nullopt;
    }
    return std::move(objects.front());
}

std::string TextProperty(const Platform::WbemClassObject& object, std::string_view name)
{
    VARIANT value;
    // A failed read, a null property and a non-string type all come back as empty text.
    if (FAILED(object.Get(name, &value)) || value.vt != VT_BSTR) {
        return {};
    }
    return value.bstrVal.ToUtf8();
}

} // namespace

WmiBrightnessPlugin::WmiBrightnessPlugin(IProduct* owner) : PlugInBase(owner, Id)
{
    std::unique_ptr<Platform::WbemLocator> locator;
    std::unique_ptr<Platform::WbemServices> services;
    // This probe runs once and connected_ is not changed afterwards, so it fixes for the object's
    // life whether WMI or the service is used.
    connected_ = SUCCEEDED(Platform::WbemLocator::Create(&locator)) &&
                 SUCCEEDED(locator->ConnectServer(WmiNamespace, &services));
    if (connected_) {
        watcher_ = std::thread([this] { Watch(); });
    } else {
        // No watcher thread will run to set this, and WaitForWatch would otherwise block forever.
        watchSettled_ = true;
    }
    worker_ = std::make_unique<LumiraThread>();
    worker_->Start();
    if (owner != nullptr) {
        service_ = PluginAs<ILumiraWmiBrightnessService>(owner, PluginIds::DisplayService);
    }
    // Called for its side effect of caching the instance name; the answer itself is dropped.
    IsSupported();
}

WmiBrightnessPlugin::~WmiBrightnessPlugin()
{
    LumiraThread::StopAndDelete(worker_);
    // Waits for a set still running on a worker whose stop gave up on it.
    link_.Cut();
    // The subscription ends, and its delivery thread with it, before the sink goes.
    StopWatch();
}

bool WmiBrightnessPlugin::GetName(std::string& name) const
{
    name = "WmiBrighntessPlugin";
    return true;
}

// True does not report the outcome of the set: ApplyBrightness decides that, and its result is not
// passed back here.
bool WmiBrightnessPlugin::SetBrightness(std::int32_t value)
{
    IExecute* executor = GetExecutor();
    if (executor != nullptr && worker_) {
        // The job reaches this object through the link rather than a bare pointer, which is what
        // lets the destructor cut off a set that is still queued.
        auto job = std::make_shared<MemberFuncJob_T_T1<WmiBrightnessPlugin, std::int32_t, std::int32_t>>(
            link_.Link(), &WmiBrightnessPlugin::ApplyBrightness, value);
        executor->ExecuteOn(worker_.get(), Delegate(job), nullptr, PostKind::InlineOrPriority);
    }
    return true;
}

std::int32_t WmiBrightnessPlugin::ApplyBrightness(std::int32_t value)
{
    // A fresh read comes first, so asking for the current level neither writes to the panel nor
    // raises the event.
    if (value == GetBrightness()) {
        return 0;
    }
    if (!connected_) {
        return service_ != nullptr && service_->SetBrightness(value) ? 1 : 0;
    }
    auto services = Connect();
    if (!services) {
        return 0;
    }
    std::unique_ptr<Platform::WbemEnumerator> enumerator;
    if (FAILED(services->ExecQuery("WQL", MethodsQuery, WBEM_FLAG_FORWARD_ONLY, &enumerator)) || !enumerator) {
        return 0;
    }
    std::int32_t result = 0;
    std::vector<Platform::WbemClassObject> objects;
    ULONG returned = 0;
    if (SUCCEEDED(enumerator->Next(WBEM_INFINITE, 1, &objects, &returned)) && returned == 1 && !objects.empty()) {
        // ExecMethod needs the path of one particular instance, taken from __PATH, and the
        // arguments travel as text.
        const Platform::WmiRow in{{"Timeout", std::string("0")}, {"Brightness", std::to_string(value)}};
        const HRESULT set = services->ExecMethod(TextProperty(objects.front(), "__PATH"), "WmiSetBrightness", in);
        // Failure codes are negative, so they cannot be mistaken for a level: a set to 70 gives 70
        // when it succeeds.
        result = FAILED(set) ? set : value;

        Platform::Power::SYSTEM_POWER_STATUS status;
        GUID scheme;
        // A status that cannot be read stays the record's default, mains power.
        static_cast<void>(Platform::Power::GetSystemPowerStatus(&status));
        if (Platform::Power::PowerGetActiveScheme(&scheme) == ERROR_SUCCESS) {
            // The power scheme keeps separate values for mains and battery, and only the one in
            // use is written. Any non-zero ACLineStatus counts as mains, including Windows' 255
            // for unknown.
            const auto write = status.ACLineStatus != 0 ? Platform::Power::PowerWriteACValueIndex
                                                        : Platform::Power::PowerWriteDCValueIndex;
            write(scheme, Platform::Power::GUID_VIDEO_SUBGROUP,
                  Platform::Power::GUID_DEVICE_POWER_POLICY_VIDEO_BRIGHTNESS, static_cast<DWORD>(value));
        }
    }
    RaiseChanged();
    return result;
}

// Gives 0 both for a dark panel and when no reading could be had. Over WMI it also fills the level
// table from the same instance, which GetLevels relies on.
std::int32_t WmiBrightnessPlugin::GetBrightness()
{
    if (!connected_) {
        std::int32_t brightness = 0;
        if (service_ != nullptr) {
            service_->GetBrightness(brightness);
        }
        return brightness;
    }
    auto services = Connect();
    if (!services) {
        return 0;
    }
    const auto panel = FirstInstance(*services, BrightnessQuery);
    if (!panel) {
        return 0;
    }
    std::int32_t brightness = 0;
    VARIANT current;
    if (SUCCEEDED(panel->Get("CurrentBrightness", &current)) && current.vt == VT_I4) {
        brightness = current.lVal;
    }
    // Taken only after the WMI queries, so a slow query does not hold up readers of the cache. The
    // table is filled once and then kept.
    std::lock_guard lock(mutex_);
    if (levels_.empty()) {
        VARIANT levels;
        if (SUCCEEDED(panel->Get("Level", &levels)) && levels.vt == (VT_ARRAY | VT_UI1)) {
            // A panel listing more levels than the table holds keeps the first ones.
            const std::size_t kept = std::min(levels.bytes.size(), MaxLevels);
            levels_.assign(levels.bytes.begin(), levels.bytes.begin() + static_cast<std::ptrdiff_t>(kept));
        }
    }
    return brightness;
}

bool WmiBrightnessPlugin::IsSupported()
{
    if (!connected_) {
        // GetInstanceName takes mutex_ itself and the WMI read may be slow, so the lock is not
        // held across either. The second emptiness check keeps a name another thread stored
        // meanwhile.
        if (GetInstanceName().empty()) {
            std::string name = ReadInstanceName();
            std::lock_guard lock(mutex_);
            if (instanceName_.empty()) {
                instanceName_ = std::move(name);
            }
        }
        bool supported = false;
        return service_ != nullptr && service_->IsSupported(supported) && supported;
    }
    auto services = Connect();
    if (!services) {
        return false;
    }
    const auto panel = FirstInstance(*services, BrightnessQuery);
    if (!panel) {
        return false;
    }
    VARIANT current;
    // Support means that the property can be read; its value and type do not matter here.
    const bool readable = SUCCEEDED(panel->Get("CurrentBrightness", &current));
    std::lock_guard lock(mutex_);
    if (instanceName_.empty()) {
        instanceName_ = TextProperty(*panel, "InstanceName");
    }
    return readable;
}

std::string WmiBrightnessPlugin::ReadInstanceName()
{
    auto services = Connect();
    if (!services) {
        return {};
    }
    const auto panel = FirstInstance(*services, BrightnessQuery);
    return panel ? TextProperty(*panel, "InstanceName") : std::string();
}

// Appends to the caller's vector without clearing it. The result is the number of levels over WMI,
// but just 1 or 0 for success through the service.
std::int32_t WmiBrightnessPlugin::GetLevels(std::vector<std::int32_t>& levels)
{
    if (!connected_) {
        return service_ != nullptr && service_->GetLevels(levels) ? 1 : 0;
    }
    if (Levels().empty()) {
        // Called only to fill the table; the brightness it returns is not needed.
        GetBrightness();
    }
    const auto table = Levels();
    levels.insert(levels.end(), table.begin(), table.end());
    return static_cast<std::int32_t>(table.size());
}

std::string WmiBrightnessPlugin::GetInstanceName()
{
    std::lock_guard lock(mutex_);
    return instanceName_;
}

// Hands out a copy, so callers can walk the table without holding mutex_ and may call
// GetBrightness, which locks it.
std::vector<std::int32_t> WmiBrightnessPlugin::Levels()
{
    std::lock_guard lock(mutex_);
    return levels_;
}

// Gives the position of the first entry not below the level, as a percentage, so the table must be
// ascending. With levels 0, 10, 40, 100 the step is 33.3: level 30 stops at index 2 and gives 66
// after truncation. A level above the last gives 100.
std::int32_t WmiBrightnessPlugin::LevelToPercent(std::int32_t level)
{
    const auto table = Levels();
    const auto n = table.size();
    if (n < 1) {
        return 0;
    }
    // Handled apart because the step below divides by n - 1, which would be 0.
    if (n == 1) {
        return 100;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (table[i] >= level) {
            return static_cast<std::int32_t>(static_cast<double>(i) * (100.0 / static_cast<double>(n - 1)));
        }
    }
    return 100;
}

// The reverse of LevelToPercent, rounding to the nearest index. With levels 0, 10, 40, 100, 66
// percent gives 1.98 + 0.5 = 2.48, so index 2 and level 40; without the 0.5, the truncated 66
// would fall back to level 10.
std::int32_t WmiBrightnessPlugin::PercentToLevel(std::int32_t percent)
{
    const auto table = Levels();
    const auto n = table.size();
    if (n < 1) {
        return 0;
    }
    if (n == 1) {
        return table.front();
    }
    const double index = percent / (100.0 / static_cast<double>(n - 1)) + 0.5;
    // A negative index lands on the last level, as an unsigned comparison puts it.
    const std::size_t at = index < 0.0 || index >= static_cast<double>(n) ? n - 1 : static_cast<std::size_t>(index);
    return table[at];
}

// Called by WMI for the subscription, not by the plug-in's own worker. The delivered objects are
// ignored, as the event only says that something changed.
HRESULT WmiBrightnessPlugin::Indicate(LONG, const Platform::WbemClassObject* const*)
{
    RaiseChanged();
    return WBEM_S_NO_ERROR;
}

HRESULT WmiBrightnessPlugin::SetStatus(LONG, HRESULT) { return WBEM_S_NO_ERROR; }

void WmiBrightnessPlugin::RaiseChanged()
{
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs args{std::string(EventName)};
        owner->RaiseData(Id, &args);
    }
}

// Body of the watcher thread: it sets up COM for itself, subscribes with this object as the sink,
// then sleeps until StopWatch. A failed step skips the subscription and lets the thread end.
void WmiBrightnessPlugin::Watch()
{
    const bool com = SUCCEEDED(Platform::CoInitializeEx(COINIT_MULTITHREADED));
    std::unique_ptr<Platform::WbemServices> services;
    bool subscribed = false;
    if (com) {
        std::unique_ptr<Platform::WbemLocator> locator;
        if (SUCCEEDED(Platform::WbemLocator::Create(&locator)) &&
            SUCCEEDED(locator->ConnectServer("ROOT\\WMI", &services)) &&
            SUCCEEDED(services->SetProxyBlanket(RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CALL,
                                                RPC_C_IMP_LEVEL_IMPERSONATE, EOAC_NONE))) {
            subscribed = SUCCEEDED(services->ExecNotificationQueryAsync("WQL", EventQuery, WBEM_FLAG_SEND_STATUS,
                                                                       this));
        }
    }
    {
        std::unique_lock lock(watchMutex_);
        // Set on failure as well as success, so WaitForWatch returns either way.
        watchSettled_ = true;
        watchWake_.notify_all();
        if (subscribed) {
            // The predicate also covers a stop requested before this point: the wait then returns
            // at once.
            watchWake_.wait(lock, [this] { return watchStop_; });
        }
    }
    if (subscribed) {
        // Must name the same sink that was subscribed. It runs before the thread ends, so the join
        // in StopWatch also waits for the cancellation.
        services->CancelAsyncCall(this);
    }
    if (com) {
        Platform::CoUninitialize();
    }
}

void WmiBrightnessPlugin::WaitForWatch()
{
    std::unique_lock lock(watchMutex_);
    // The flag is not reset, so later calls return at once.
    watchWake_.wait(lock, [this] { return watchSettled_; });
}

void WmiBrightnessPlugin::StopWatch()
{
    {
        std::lock_guard lock(watchMutex_);
        // Changed under the mutex so the watcher cannot miss the wake-up between testing the flag
        // and going to sleep.
        watchStop_ = true;
        watchWake_.notify_all();
    }
    // Without a WMI connection no thread was started, and joining an empty std::thread would
    // throw.
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

} // namespace Lumira
