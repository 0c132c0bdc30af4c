/*
 * Serves monitor requests by posting jobs to one worker thread and keeping the last known values
 * in a cache. SetReady starts the worker; once the dependencies are ready an enumeration job is
 * posted, which comes back through RunEnumeration, rebuilds channels and cache, and sets the state
 * to ready. Public calls then resolve the display and post a job, which reaches the monitor
 * through MccsPart on the worker. Read results return through OnResult and ApplyRead into the
 * cache, and changes are raised as events. The channel map is shared between threads under
 * channelMutex_.
 */
#include "Vistrel/plugins/ddc/DdcPlugin.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/plugins/ddc/DdcChannel.h"
#include "Vistrel/plugins/ddc/SDKVistaDrv.h"

#include "Vistrel/display/DdcTiming.h"

#include <algorithm>

namespace Lumira {

namespace {

void ReportParseFailure(const std::exception& failure)
{
    const char* text = failure.what();
    DebugPrintW("%s\n", std::string(text != nullptr && *text != '\0' ? text : "Unknown exception"));
}

} // namespace

// Wraps a typed handler as a job completion. It captures the weak link instead of the plug-in, so
// a completion that runs after the link was cut does nothing. Results that are not Done, such as
// the one DdcReadJob::Cancel passes, are dropped before parsing because they carry no value.
template <class T, class Use>
DdcCompletion DdcPlugin::OnResult(Use use) const
{
    return [link = link_.Link(), use = std::move(use)](const JobResult& result) {
        if (result.status != JobResult::Done) {
            return;
        }
        const auto plugin = link.Hold();
        if (!plugin) {
            return;
        }
        try {
            // A result of the wrong type is logged here rather than thrown into the job that
            // called the completion.
            use(*plugin, WorkResultImpl<T>::Parse(result));
        } catch (const WorkResultParseException& failure) {
            ReportParseFailure(failure);
        }
    };
}

DdcPlugin::DdcPlugin(IProduct* owner) : PlugInBase(owner, Id) {}

DdcPlugin::~DdcPlugin()
{
    // The worker stops before channels and driver go, because its jobs use both.
    StopEventsAndWorker();
    CloseAllChannels();
    DeleteDriver();
}

void DdcPlugin::StopEventsAndWorker()
{
    // Events are cut off first, so that none of them posts another enumeration to a worker that is
    // stopping.
    listener_.UnlistenAll();
    StopTracking();
    // Jobs, and callers on other threads, read the worker while it stops: it
    // stays in place, stopped, and goes only with the plug-in's members.
    if (thread_) {
        thread_->Stop(LumiraThread::StopWaitMs);
    }
    // The wait above is bounded, so a job may still be running; from here on its next Hold finds
    // no plug-in.
    link_.Cut();
}

bool DdcPlugin::GetName(std::string& name) const
{
    name = "DdcPlugin";
    return true;
}

// Returns the state from before the call. It can run again: an existing worker and driver are
// kept, and the displays plug-in is looked up anew unless the one at hand is ready.
std::int32_t DdcPlugin::SetReady()
{
    const std::int32_t before = GetState();
    ChangeState(Starting);
    IProduct* owner = GetOwner();
    auto* displaysPlugin = dynamic_cast<IPlugin*>(displays_);
    if (owner != nullptr && (displays_ == nullptr || displaysPlugin == nullptr || displaysPlugin->GetState() != Ready)) {
        displays_ = PluginAs<IDisplay>(owner, PluginIds::Displays);
    }
    if (!thread_) {
        thread_ = std::make_unique<LumiraThread>();
    }
    thread_->Start();
    SetDependencies({PluginIds::Displays});
    if (owner != nullptr) {
        listener_.ListenTyped(owner, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
    // The driver comes before the enumeration, which uses it on the worker. When a dependency is
    // not ready yet, OnPluginState posts the enumeration later.
    CreateDriver();
    if (CheckDependenciesReady()) {
        // A worker that takes no job (only while it stops) leaves the plug-in not ready, as it should.
        static_cast<void>(Enumerate(nullptr, 0));
    }
    return before;
}

void DdcPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    if (SetDependencyState(pluginId, state) && CheckDependenciesReady()) {
        static_cast<void>(Enumerate(nullptr, 0)); // as in SetReady
    }
}

void DdcPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    // The menu is refreshed for each event, whichever plug-in sent it.
    if (auto* menu = ExistingPluginAs<IContextMenu>(GetOwner(), PluginIds::ContextMenu)) {
        menu->Refresh();
    }
    if (sourceId == PluginIds::Displays && args != nullptr && args->name == "ConfigChanged") {
        // Cleared at once, since the enumeration is delayed and old values would otherwise stay
        // until it runs. A burst of changes can shrink to one enumeration, as queued enumerate
        // jobs count as the same job.
        cache_.Clear();
        static_cast<void>(Enumerate(nullptr, DdcTiming::kConfigChangeDelayMs)); // as in SetReady
    }
}

// The pointer in out has the exact type of the named interface, so the caller must cast it back to
// that type and no other. IMccs comes from the member mccs_, not from the plug-in object itself.
bool DdcPlugin::QueryInterface(std::string_view name, void** out)
{
    if (out == nullptr) {
        return false;
    }
    if (name == "IDdc") {
        *out = static_cast<IDdc*>(this);
        return true;
    }
    if (name == "IMccs") {
        *out = static_cast<IMccs*>(&mccs_);
        return true;
    }
    return false;
}

bool DdcPlugin::IsDisplaySupported(std::uint32_t display)
{
    // Only an existing channel counts, so a display is unsupported from the moment the channels
    // are closed until they are rebuilt.
    const auto channel = GetChannel(display, false);
    return channel && channel->GetSupportedValues(VcpCode::VcpVersion, nullptr);
}

// Only the three restore codes have a default, the 1 that triggers them. For other codes value
// stays untouched.
bool DdcPlugin::GetDefaultValue(std::uint32_t, std::int32_t code, std::int32_t& value)
{
    if (code == VcpCode::RestoreFactoryDefaults || code == VcpCode::RestoreLuminanceContrast ||
        code == VcpCode::RestoreColorDefaults) {
        value = 1;
        return true;
    }
    return false;
}

std::shared_ptr<IDdcChannel> DdcPlugin::CreateChannel(std::uint32_t display)
{
    return std::make_shared<DdcChannel>(GetOwner(), display);
}

void DdcPlugin::CreateDriver()
{
    // A driver that is already shared is used but not owned, and DeleteDriver then leaves it
    // alone.
    if (GetSharedDriver() != nullptr) {
        return;
    }
    auto* driver = new SDKVistaDrv(GetOwner());
    // A machine without monitors leaves the table empty; the channels find that out.
    static_cast<void>(driver->Reenumerate());
    SetSharedDriver(driver);
    ownsDriver_ = true;
}

void DdcPlugin::DeleteDriver()
{
    ISdkAPI* driver = GetSharedDriver();
    if (driver == nullptr || !ownsDriver_) {
        return;
    }
    // Withdrawn before it is deleted, so that GetSharedDriver no longer hands out the pointer.
    SetSharedDriver(nullptr);
    ownsDriver_ = false;
    delete driver;
}

void DdcPlugin::ResetForEnumeration()
{
    cache_.Clear();
    // The cache stays disabled until Refresh; GetVCP looks at this to decide where its answer
    // comes from.
    cache_.SetEnabled(false);
    CloseAllChannels();
}

std::shared_ptr<IDdcChannel> DdcPlugin::GetChannel(std::uint32_t display, bool create)
{
    {
        std::lock_guard lock(channelMutex_);
        const auto found = channels_.find(display);
        if (found != channels_.end()) {
            return found->second;
        }
    }
    if (!create) {
        return nullptr;
    }
    // Built outside the lock, because building a channel talks to the monitor and would hold up
    // lookups from other threads.
    auto channel = CreateChannel(display);
    std::lock_guard lock(channelMutex_);
    channels_[display] = channel;
    return channel;
}

void DdcPlugin::CloseAllChannels()
{
    std::map<std::uint32_t, std::shared_ptr<IDdcChannel>> closing;
    {
        std::lock_guard lock(channelMutex_);
        // The map is emptied under the lock, but the channels are released after it. A caller that
        // still holds a channel's shared pointer keeps that channel alive until it is done.
        closing.swap(channels_);
    }
    closing.clear();
}

void DdcPlugin::RebuildChannels(const std::vector<DisplayInfo>& records)
{
    CloseAllChannels();
    for (const auto& record : records) {
        // As in GetChannel, only the insertion is locked, so each channel becomes visible as soon
        // as it is built.
        auto channel = CreateChannel(record.displayId);
        std::lock_guard lock(channelMutex_);
        channels_[record.displayId] = std::move(channel);
    }
}

// Called by DdcEnumerateJob on the worker. The state leaves ready first, so that Guard turns
// callers away while channels and cache are taken down.
int DdcPlugin::RunEnumeration()
{
    ChangeState(Starting);
    ResetForEnumeration();
    if (ISdkAPI* driver = GetSharedDriver()) {
        static_cast<void>(driver->Reenumerate()); // as in CreateDriver
    }
    Refresh();
    return 1;
}

void DdcPlugin::Refresh()
{
    cache_.Clear();
    // Enabled before the loop below, which already stores firmware levels.
    cache_.SetEnabled(true);
    std::vector<DisplayInfo> records;
    if (displays_ != nullptr) {
        displays_->GetActiveDisplays(records);
    }
    RebuildChannels(records);
    for (const auto& record : records) {
        if (ISdkAPI* driver = GetSharedDriver()) {
            SdkDriverInfo info;
            // Uninitialize follows in each round, also when Initialize or GetDriverInfo failed. A
            // failure only means that no name is stored for this display.
            const bool known = driver->Initialize() && driver->GetDriverInfo(record.displayId, info);
            static_cast<void>(driver->Uninitialize()); // nothing is left to do when it fails
            if (known) {
                driverNames_.Set(record.displayId, info.name);
            }
        }
        // The channel is used directly: during an enumeration the state is not ready, so MccsPart
        // would refuse the call.
        const auto channel = GetChannel(record.displayId, true);
        if (channel->GetSupportedValues(VcpCode::VcpVersion, nullptr)) {
            std::int32_t minimum = 0;
            std::int32_t maximum = 0;
            std::int32_t current = 0;
            if (channel->GetVCPFeature(VcpCode::FirmwareLevel, minimum, maximum, current)) {
                // Stored without an event; listeners learn of the new values from the ready
                // announcement.
                cache_.UpdateFromRead(record.displayId, VcpCode::FirmwareLevel, minimum, maximum, current,
                                      VCPCache::NextSequence());
            }
        }
    }
    // A change to ready is announced twice, a refresh while ready once.
    ChangeState(Ready);
    Announce(GetState());
}

std::uint32_t DdcPlugin::Resolve(std::uint32_t display) { return ResolveDisplayThrough(displays_, display); }

// Writes the resolved id back, so the batch calls change the caller's own list where it held 0.
// Other ids are left as they are.
void DdcPlugin::ReplaceZero(std::uint32_t& display)
{
    if (display == 0) {
        display = Resolve(0);
    }
}

// The gate of the calls for a single display. It replaces display by its resolved id, and the
// caller must go on with that id so that job, cache and event all name the same display.
bool DdcPlugin::Guard(std::uint32_t& display)
{
    if (GetState() != Ready) {
        return false;
    }
    display = Resolve(display);
    return IsDisplaySupported(display);
}

// True only when the worker took the job. Otherwise, also before the first SetReady when there is
// no worker, the caller's token is left untouched.
bool DdcPlugin::Post(const std::shared_ptr<ILumiraJob>& job, Token* token, PostKind postKind)
{
    // The worker hands out a token only for a job it took.
    Token posted;
    if (thread_) {
        thread_->Post(postKind, Delegate(job), &posted);
    }
    if (!posted) {
        return false;
    }
    if (token != nullptr) {
        *token = std::move(posted);
    }
    return true;
}

// Takes current, maximum, minimum, the reverse of the order used by GetVCP and the cache. All
// three are plain integers, so a swap would compile.
void DdcPlugin::RaiseVcp(std::uint32_t display, std::int32_t code, std::int32_t current, std::int32_t maximum,
                         std::int32_t minimum)
{
    if (IProduct* owner = GetOwner()) {
        // The arguments live on the stack, so a listener may use the pointer only during the call.
        const VcpEventArgs args(display, code, current, maximum, minimum);
        owner->RaiseData(Id, &args);
    }
}

void DdcPlugin::ApplyRead(const DdcReadResult& read, std::int64_t sequence)
{
    // A read that did not change the cache raises no event.
    if (cache_.UpdateFromRead(read.display, read.code, read.minimum, read.maximum, read.current, sequence) != 0) {
        RaiseVcp(read.display, read.code, read.current, read.maximum, read.minimum);
    }
}

std::shared_ptr<DdcReadJob> DdcPlugin::PostRead(std::uint32_t display, std::int32_t code, Token* token,
                                                PostKind postKind)
{
    // Taken when the read is posted, not when the answer arrives, so that the cache can place the
    // answer relative to writes made in between.
    const std::int64_t sequence = VCPCache::NextSequence();
    auto job = std::make_shared<DdcReadJob>(
        MccsLink(), display, code, OnResult<DdcReadResult>([sequence](DdcPlugin& plugin, const DdcReadResult& read) {
            plugin.ApplyRead(read, sequence);
        }));
    return Post(job, token, postKind) ? job : nullptr;
}

bool DdcPlugin::Enumerate(Token* token, std::uint32_t delayMs)
{
    // Set before posting, so requests are refused from now on and not only once the job runs.
    ChangeState(Starting);
    return Post(std::make_shared<DdcEnumerateJob>(link_.LinkTo(static_cast<IDdcEnum*>(this)), delayMs), token,
                PostKind::InlineOrPriority);
}

bool DdcPlugin::RestoreDefaults(std::uint32_t display, const std::vector<std::int32_t>& codes)
{
    if (!Guard(display)) {
        return false;
    }
    // An empty list stands for a full factory reset.
    if (codes.empty()) {
        return SetVCP(display, VcpCode::RestoreFactoryDefaults, 1);
    }
    // Every code is tried; the answer is whether each had a default and was written.
    bool all = true;
    for (const std::int32_t code : codes) {
        std::int32_t value = 0;
        if (!GetDefaultValue(display, code, value) || !SetVCP(display, code, value)) {
            all = false;
        }
    }
    return all;
}

// Returns once the reads are posted, without waiting for them. Each answered read later raises a
// "ddc_sync" event, even when its value is unchanged, in addition to the event ApplyRead raises on
// a change.
bool DdcPlugin::SyncVCPsEx(std::uint32_t display, const std::vector<std::int32_t>& codes, PostKind postKind)
{
    if (!Guard(display)) {
        return false;
    }
    std::vector<DdcSyncWaitJob::Read> reads;
    bool allPosted = true;
    for (const std::int32_t code : codes) {
        DdcSyncWaitJob::Read read;
        // A read that was not taken leaves job and token empty. It is kept in the list, as
        // DdcSyncWaitJob skips it, and only turns the answer to false.
        read.job = PostRead(display, code, &read.token, postKind);
        allPosted = allPosted && read.job != nullptr;
        reads.push_back(std::move(read));
    }
    if (reads.empty()) {
        return true;
    }
    auto wait = std::make_shared<DdcSyncWaitJob>(
        std::move(reads), OnResult<DdcReadResult>([](DdcPlugin& plugin, const DdcReadResult& read) {
            if (IProduct* product = plugin.GetOwner()) {
                const VcpEventArgs args("ddc_sync", read.display, read.code, read.current, read.maximum,
                                        read.minimum);
                product->RaiseData(Id, &args);
            }
        }));
    if (IExecute* executor = GetExecutor()) {
        // The waits need a thread of their own: on the worker they would block the very reads they
        // wait for.
        executor->RunOnNewThread(Delegate(wait));
    }
    return allPosted;
}

bool DdcPlugin::SyncVCPs(std::uint32_t display, const std::vector<std::int32_t>& codes)
{
    return SyncVCPsEx(display, codes, PostKind::InlineOrPriority);
}

bool DdcPlugin::SetVCPAndWait(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    Token token;
    if (!SetVCP(display, code, value, &token) || !token) {
        return false;
    }
    // Waits without a time limit. The answer rests on the job's status, not on the bool
    // DdcWriteJob leaves in its result.
    return token->Wait(-1).status == JobResult::Done;
}

// True means the write was queued. The cache takes the value at once, so later calls see it before
// the monitor has it.
bool DdcPlugin::SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value, Token* token)
{
    // A write the worker did not take is neither cached nor announced.
    if (!Guard(display) ||
        !Post(std::make_shared<DdcWriteJob>(MccsLink(), display, code, value), token,
              PostKind::InlineOrPriority)) {
        return false;
    }
    const bool changed = cache_.UpdateFromWrite(display, code, value, VCPCache::NextSequence());
    // A repeated factory reset writes 1 again and may leave the cache unchanged, yet it still has
    // to be announced.
    if (changed || code == VcpCode::RestoreFactoryDefaults) {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        // Fetches the range for the event; it stays at zeros when the cache has none.
        cache_.Get(display, code, minimum, maximum, current);
        RaiseVcp(display, code, current, maximum, minimum);
    }
    return true;
}

bool DdcPlugin::GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                       std::int32_t& current)
{
    Token token;
    if (!ReadVCP(display, code, minimum, maximum, current, &token)) {
        return false;
    }
    JobResult result;
    if (token) {
        // DdcReadJob runs its completion before it ends, so after this wait an answered read has
        // already been offered to the cache.
        result = token->Wait(-1);
    }
    if (cache_.IsEnabled()) {
        minimum = maximum = current = 0;
        // A failed read never reaches the cache, so an older value may be the answer here.
        return cache_.Get(Resolve(display), code, minimum, maximum, current);
    }
    // During an enumeration the job's own result answers; a dropped read has none.
    DdcReadResult read;
    if (TakeReadResult(result, read)) {
        minimum = read.minimum;
        maximum = read.maximum;
        current = read.current;
    }
    return false;
}

// True means the read was posted. The values are those cached at this moment, or zeros; the
// monitor's answer comes later, through the cache and an event.
bool DdcPlugin::ReadVCPEx(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                          std::int32_t& current, Token* token, PostKind postKind)
{
    if (!Guard(display) || !PostRead(display, code, token, postKind)) {
        return false;
    }
    minimum = maximum = current = 0;
    cache_.Get(display, code, minimum, maximum, current);
    return true;
}

bool DdcPlugin::ReadVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                        std::int32_t& current, Token* token)
{
    return ReadVCPEx(display, code, minimum, maximum, current, token, PostKind::InlineOrPriority);
}

bool DdcPlugin::GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>* values)
{
    if (!Guard(display)) {
        return false;
    }
    // Query operations never build a channel here: that would talk to the monitor on the caller's thread.
    const auto channel = GetChannel(display, false);
    return channel && channel->GetSupportedValues(code, values);
}

// The value must be in the code's list: a code that is supported but lists no values answers false
// for each of them.
bool DdcPlugin::IsValueSupported(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    std::vector<std::int32_t> values;
    return GetSupportedValues(display, code, &values) && std::find(values.begin(), values.end(), value) != values.end();
}

bool DdcPlugin::GetCachedVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                             std::int32_t& current)
{
    if (!Guard(display)) {
        return false;
    }
    if (cache_.Get(display, code, minimum, maximum, current)) {
        return true;
    }
    // On a cache miss a read is posted only for a code the monitor lists. The call then answers
    // true with zeros for now, and the real value follows as an event.
    if (GetSupportedValues(display, code, nullptr)) {
        return ReadVCP(display, code, minimum, maximum, current, nullptr);
    }
    return false;
}

bool DdcPlugin::PostJobEx(const std::shared_ptr<ILumiraJob>& job, Token* token, PostKind postKind)
{
    // Outside jobs are taken only while ready; the plug-in's own enumeration calls Post directly,
    // as it runs when the state is not ready.
    return GetState() == Ready && job && Post(job, token, postKind);
}

bool DdcPlugin::PostJob(const std::shared_ptr<ILumiraJob>& job, Token* token)
{
    return PostJobEx(job, token, PostKind::InlineOrPriority);
}

// Also false on the worker itself while an enumeration has the state at starting.
bool DdcPlugin::IsOnDdcThread() { return GetState() == Ready && thread_ && thread_->IsInThread(); }

// Computes a new absolute value per display with next, which gets minimum, maximum and current,
// and posts the changes as one batch. With a range of 0 to 100, current 95 and a delta of 10, next
// gives 105, which is cut to 100, announced and written. Displays that are unsupported or have no
// value are skipped.
bool DdcPlugin::AdjustEach(std::int32_t code, std::vector<std::uint32_t>& displays,
                           const std::function<std::int32_t(std::int32_t, std::int32_t, std::int32_t)>& next)
{
    DdcBatchWriteJob::Pairs batch;
    for (auto& display : displays) {
        ReplaceZero(display);
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        if (!IsDisplaySupported(display) || !GetCachedVCP(display, code, minimum, maximum, current)) {
            continue;
        }
        std::int32_t value = next(minimum, maximum, current);
        if (value < minimum) {
            value = minimum;
        }
        if (value > maximum) {
            value = maximum;
        }
        // Cached before the monitor is written, so quick repeats add up: two steps of 10 from 50
        // give 60, then 70. As the batch holds absolute values, losing the first one to the second
        // does no harm.
        if (cache_.UpdateFromWrite(display, code, value, VCPCache::NextSequence())) {
            RaiseVcp(display, code, value, maximum, minimum);
        }
        if (value != current) {
            batch.emplace_back(display, value);
        }
    }
    // When no value changed, for example with all displays at their maximum, nothing is posted and
    // the call still succeeds.
    return batch.empty() ||
           Post(std::make_shared<DdcBatchWriteJob>(code, std::move(batch), MccsLink()), nullptr,
                PostKind::InlineOrPriority);
}

bool DdcPlugin::AdjustVCP(std::int32_t code, std::int32_t delta, std::vector<std::uint32_t>& displays)
{
    if (GetState() != Ready) {
        return false;
    }
    return AdjustEach(code, displays, [delta](std::int32_t, std::int32_t, std::int32_t current) {
        // Added in 64 bits and clamped, because a large delta could overflow 32 bits before
        // AdjustEach cuts the value to the range.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{current} + delta, INT32_MIN, INT32_MAX));
    });
}

// Moves each display by the same share of its own range, where delta is measured on the reference
// display. With a reference range of 0 to 100, a delta of 10 gives the ratio 0.1, so a display
// with 0 to 50 moves by 5.
bool DdcPlugin::AdjustVCPScaled(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                std::vector<std::uint32_t>& displays)
{
    if (GetState() != Ready) {
        return false;
    }
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t current = 0;
    const std::int64_t range = GetCachedVCP(reference, code, minimum, maximum, current)
                                   ? std::int64_t{maximum} - minimum
                                   : 0;
    // Without a usable reference range there is nothing to divide by, so the plain delta is
    // applied to each display.
    if (range <= 0) {
        return AdjustVCP(code, delta, displays);
    }
    const double ratio = static_cast<double>(delta) / static_cast<double>(range);
    return AdjustEach(code, displays, [ratio](std::int32_t low, std::int32_t high, std::int32_t value) {
        const double step = static_cast<double>(std::int64_t{high} - low) * ratio;
        // The step is truncated toward zero: at a ratio of 0.1, a range of 255 gives 25.5 and
        // moves by 25, while a range of 5 gives 0.5 and does not move.
        return static_cast<std::int32_t>(std::clamp<double>(value + static_cast<double>(static_cast<std::int64_t>(step)),
                                                            INT32_MIN, INT32_MAX));
    });
}

bool DdcPlugin::AdjustVCPScaledAlias(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                     std::vector<std::uint32_t>& displays)
{
    return AdjustVCPScaled(code, reference, delta, displays);
}

// Unlike AdjustEach, it does not clamp the value to the display's range.
bool DdcPlugin::SetVCPOnDisplays(std::int32_t code, std::int32_t value, std::vector<std::uint32_t>& displays)
{
    if (GetState() != Ready) {
        return false;
    }
    DdcBatchWriteJob::Pairs batch;
    for (auto& display : displays) {
        ReplaceZero(display);
        if (!IsDisplaySupported(display)) {
            continue;
        }
        if (cache_.UpdateFromWrite(display, code, value, VCPCache::NextSequence())) {
            std::int32_t minimum = 0;
            std::int32_t maximum = 0;
            std::int32_t current = 0;
            // Only the range is wanted: zeros until the code was read (the call posts that read).
            static_cast<void>(GetCachedVCP(display, code, minimum, maximum, current));
            RaiseVcp(display, code, value, maximum, minimum);
        }
        // Added even when the cache already held the value, so the monitor is written in any case;
        // only the event depends on a change.
        batch.emplace_back(display, value);
    }
    return Post(std::make_shared<DdcBatchWriteJob>(code, std::move(batch), MccsLink()), nullptr,
                PostKind::InlineOrPriority);
}

bool DdcPlugin::ReadVCPOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays)
{
    if (GetState() != Ready) {
        return false;
    }
    std::vector<std::uint32_t> collected;
    for (auto& display : displays) {
        ReplaceZero(display);
        if (IsDisplaySupported(display)) {
            collected.push_back(display);
        }
    }
    // One number covers the whole batch, taken before it is posted as in PostRead.
    const std::int64_t sequence = VCPCache::NextSequence();
    auto batch = std::make_shared<DdcBatchReadJob>(
        code, std::move(collected), MccsLink(),
        OnResult<std::vector<DdcReadResult>>([sequence](DdcPlugin& plugin, const std::vector<DdcReadResult>& reads) {
            for (const auto& read : reads) {
                plugin.ApplyRead(read, sequence);
                // Called for each answered read, also when ApplyRead found nothing new.
                plugin.OnBatchReadResult(read.display, read.code, read.current);
            }
        }));
    return Post(batch, nullptr, PostKind::InlineOrPriority);
}

bool DdcPlugin::RestoreDefaultsOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays)
{
    if (GetState() != Ready) {
        return false;
    }
    DdcBatchWriteJob::Pairs batch;
    for (auto& display : displays) {
        // Applies Guard to a copy of the id, so the caller's entry is still unresolved here and
        // ReplaceZero has to follow.
        if (!GetSupportedValues(display, VcpCode::VcpVersion, nullptr)) {
            continue;
        }
        ReplaceZero(display);
        if (!IsDisplaySupported(display)) {
            continue;
        }
        std::int32_t value = 1;
        // A factory reset bypasses the cache and is announced each time, as 1 in a range of 0 to
        // 1. Other codes need a default value and are announced only when the cache changed.
        if (code == VcpCode::RestoreFactoryDefaults) {
            RaiseVcp(display, code, 1, 1, 0);
        } else {
            if (!GetDefaultValue(display, code, value)) {
                continue;
            }
            if (cache_.UpdateFromWrite(display, code, value, VCPCache::NextSequence())) {
                RaiseVcp(display, code, value, 0, 0);
            }
        }
        batch.emplace_back(display, value);
    }
    return Post(std::make_shared<DdcBatchWriteJob>(code, std::move(batch), MccsLink()), nullptr,
                PostKind::InlineOrPriority);
}

// Replaces the previous snapshot. A display for which GetCachedVCP fails has no entry, so readers
// must not expect one for each active display.
void DdcPlugin::SnapshotVCP(std::int32_t code)
{
    snapshot_.Clear();
    std::vector<DisplayInfo> records;
    if (displays_ != nullptr) {
        displays_->GetActiveDisplays(records);
    }
    for (const auto& record : records) {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        if (GetCachedVCP(record.displayId, code, minimum, maximum, current)) {
            snapshot_.Set(record.displayId, current);
        }
    }
}

void DdcPlugin::ClearSnapshot() { snapshot_.Clear(); }

std::map<std::uint32_t, std::int32_t> DdcPlugin::Snapshot() const
{
    // Handed out as a copy, so a later SnapshotVCP or ClearSnapshot does not change what the
    // caller holds.
    std::map<std::uint32_t, std::int32_t> copy;
    snapshot_.CopyTo(copy);
    return copy;
}

bool DdcPlugin::GetDriverName(std::uint32_t display, std::string& name)
{
    ReplaceZero(display);
    // Needs no ready state: names come from the table that Refresh fills, not from the monitor.
    return driverNames_.Get(display, name);
}

bool DdcPlugin::GetModel(std::uint32_t display, std::string& model)
{
    if (!Guard(display)) {
        return false;
    }
    // Does not build a channel, for the same reason as GetSupportedValues.
    const auto channel = GetChannel(display, false);
    if (!channel) {
        return false;
    }
    model = channel->GetModel();
    return true;
}

// The gate to the monitor for the jobs: it gives a channel only for a supported display, on the
// worker thread and in the ready state. Otherwise it gives null, which each MccsPart call turns
// into false, so a job that runs in another state simply fails.
std::shared_ptr<IDdcChannel> DdcPlugin::MccsPart::Channel(std::uint32_t display)
{
    display = plugin_.Resolve(display);
    if (!plugin_.IsDisplaySupported(display) || !plugin_.IsOnDdcThread()) {
        return nullptr;
    }
    return plugin_.GetChannel(display, true);
}

bool DdcPlugin::MccsPart::Acquire(std::uint32_t display)
{
    const auto channel = Channel(display);
    return channel && channel->Acquire();
}

bool DdcPlugin::MccsPart::Release(std::uint32_t display)
{
    const auto channel = Channel(display);
    return channel && channel->Release();
}

bool DdcPlugin::MccsPart::SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    const auto channel = Channel(display);
    return channel && channel->SetVCPFeature(code, value);
}

bool DdcPlugin::MccsPart::GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                 std::int32_t& maximum, std::int32_t& current)
{
    const auto channel = Channel(display);
    return channel && channel->GetVCPFeature(code, minimum, maximum, current);
}

bool DdcPlugin::MccsPart::GetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second)
{
    const auto channel = Channel(display);
    return channel && channel->GetVCPFeatures(first, second);
}

bool DdcPlugin::MccsPart::SetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second)
{
    const auto channel = Channel(display);
    return channel && channel->SetVCPFeatures(first, second);
}

bool DdcPlugin::MccsPart::SetSettleTime(std::uint32_t display, std::int32_t milliseconds)
{
    const auto channel = Channel(display);
    if (!channel) {
        return false;
    }
    // The call has no result of its own; true only says that a channel was there to take the time.
    channel->SetSettleTime(milliseconds);
    return true;
}

} // namespace Lumira
