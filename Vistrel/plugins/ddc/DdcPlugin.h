// The DDC plug-in (PluginIds::Ddc): every read and change of a monitor setting over
// DDC/CI goes through it. All monitor traffic runs as jobs on its one worker
// thread, through the process's monitor-configuration driver and one channel
// per display; its cache answers callers at once. It follows the displays
// plug-in: ready only after it, its channels built from that plug-in's active
// displays, rebuilt five seconds after a configuration change.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IMccs.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/plugins/ddc/DdcJobs.h"
#include "Vistrel/plugins/ddc/IDdcChannel.h"
#include "Vistrel/plugins/ddc/VCPCache.h"

#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <string_view>

namespace Lumira {

class IDisplay;

class DdcPlugin : public PlugInBase, public IDdc, private IDdcEnum {
public:
    static constexpr PluginID Id = PluginIds::Ddc;

    explicit DdcPlugin(IProduct* owner);
    ~DdcPlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    // "IDdc" and "IMccs", compared exactly.
    [[nodiscard]] virtual bool QueryInterface(std::string_view name, void** out);
    // A channel exists and its monitor lists the VCP version code.
    [[nodiscard]] virtual bool IsDisplaySupported(std::uint32_t display);
    // 1 for the factory-restore codes 0x04, 0x05 and 0x08.
    [[nodiscard]] virtual bool GetDefaultValue(std::uint32_t display, std::int32_t code, std::int32_t& value);
    virtual void OnBatchReadResult(std::uint32_t, std::int32_t, std::int32_t) {}

    // IDdc
    [[nodiscard]] bool Enumerate(Token* token, std::uint32_t delayMs) override;
    [[nodiscard]] bool RestoreDefaults(std::uint32_t display, const std::vector<std::int32_t>& codes) override;
    [[nodiscard]] bool SyncVCPsEx(std::uint32_t display, const std::vector<std::int32_t>& codes,
                                  PostKind postKind) override;
    [[nodiscard]] bool SyncVCPs(std::uint32_t display, const std::vector<std::int32_t>& codes) override;
    [[nodiscard]] bool SetVCPAndWait(std::uint32_t display, std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value,
                              Token* token = nullptr) override;
    [[nodiscard]] bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                              std::int32_t& current) override;
    [[nodiscard]] bool ReadVCPEx(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                 std::int32_t& current, Token* token, PostKind postKind) override;
    [[nodiscard]] bool ReadVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                               std::int32_t& current, Token* token = nullptr) override;
    [[nodiscard]] bool GetSupportedValues(std::uint32_t display, std::int32_t code,
                                          std::vector<std::int32_t>* values) override;
    [[nodiscard]] bool IsValueSupported(std::uint32_t display, std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetCachedVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                    std::int32_t& maximum, std::int32_t& current) override;
    [[nodiscard]] bool PostJobEx(const std::shared_ptr<ILumiraJob>& job, Token* token, PostKind postKind) override;
    [[nodiscard]] bool PostJob(const std::shared_ptr<ILumiraJob>& job, Token* token) override;
    [[nodiscard]] bool IsOnDdcThread() override;
    [[nodiscard]] bool Reserved() override { return false; }
    [[nodiscard]] bool AdjustVCPScaled(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                       std::vector<std::uint32_t>& displays) override;
    [[nodiscard]] bool AdjustVCP(std::int32_t code, std::int32_t delta, std::vector<std::uint32_t>& displays) override;
    [[nodiscard]] bool SetVCPOnDisplays(std::int32_t code, std::int32_t value,
                                        std::vector<std::uint32_t>& displays) override;
    [[nodiscard]] bool ReadVCPOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays) override;
    [[nodiscard]] bool RestoreDefaultsOnDisplays(std::int32_t code, std::vector<std::uint32_t>& displays) override;
    void SnapshotVCP(std::int32_t code) override;
    void ClearSnapshot() override;
    [[nodiscard]] bool AdjustVCPScaledAlias(std::int32_t code, std::uint32_t reference, std::int32_t delta,
                                            std::vector<std::uint32_t>& displays) override;
    [[nodiscard]] bool GetDriverName(std::uint32_t display, std::string& name) override;
    [[nodiscard]] bool GetModel(std::uint32_t display, std::string& model) override;

    // The worker thread's road to a display's channel ("IMccs"); its names
    // clash with IDdc's, so it is a part of its own.
    IMccs& Mccs() { return mccs_; }
    // The same part for jobs, cut when the plug-in goes.
    WeakLink<IMccs> MccsLink() { return link_.LinkTo<IMccs>(&mccs_); }

    VCPCache& Cache() { return cache_; }
    std::map<std::uint32_t, std::int32_t> Snapshot() const;

protected:
    virtual std::shared_ptr<IDdcChannel> CreateChannel(std::uint32_t display);
    virtual void CreateDriver();
    virtual void DeleteDriver();
    virtual void ResetForEnumeration();
    virtual void Refresh();

    std::shared_ptr<IDdcChannel> GetChannel(std::uint32_t display, bool create);
    void CloseAllChannels();
    void RebuildChannels(const std::vector<DisplayInfo>& records);

    // The displays plug-in, null until the start found it.
    IDisplay* Displays() const { return displays_; }
    ILumiraThread* WorkerThread() const { return thread_.get(); }
    // Ends event delivery, the worker and the link of jobs and handlers, so a
    // derived plug-in can take its own parts down before the base goes (the
    // worker calls its overrides); safe to call twice.
    void StopEventsAndWorker();

private:
    // A completion handler for a job that yields a T: `use` (DdcPlugin&, const T&)
    // runs only for a job that ran while the plug-in lives, with the link held;
    // a result of another type goes to the debug output.
    template <class T, class Use>
    DdcCompletion OnResult(Use use) const;

    int RunEnumeration() override;
    std::uint32_t Resolve(std::uint32_t display);
    // Display 0 becomes the current display in place, so lists come back with it replaced.
    void ReplaceZero(std::uint32_t& display);
    // State ready, display 0 resolved, display supported.
    [[nodiscard]] bool Guard(std::uint32_t& display);
    // Whether the worker took the job; `token` (may be null) gets it only then.
    [[nodiscard]] bool Post(const std::shared_ptr<ILumiraJob>& job, Token* token, PostKind postKind);
    // The read job posted, or null when the worker did not take it.
    std::shared_ptr<DdcReadJob> PostRead(std::uint32_t display, std::int32_t code, Token* token, PostKind postKind);
    void RaiseVcp(std::uint32_t display, std::int32_t code, std::int32_t current, std::int32_t maximum,
                  std::int32_t minimum);
    // Applies a read to the cache and announces a change.
    void ApplyRead(const DdcReadResult& read, std::int64_t sequence);
    // Each supported display's cached value moved by `next` (minimum, maximum, current), clamped, cached,
    // announced and written in one batch.
    [[nodiscard]] bool AdjustEach(std::int32_t code, std::vector<std::uint32_t>& displays,
                                  const std::function<std::int32_t(std::int32_t, std::int32_t, std::int32_t)>& next);
    class MccsPart : public IMccs {
    public:
        explicit MccsPart(DdcPlugin& plugin) : plugin_(plugin) {}
        [[nodiscard]] bool Acquire(std::uint32_t display) override;
        [[nodiscard]] bool Release(std::uint32_t display) override;
        [[nodiscard]] bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value) override;
        [[nodiscard]] bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                  std::int32_t& maximum, std::int32_t& current) override;
        [[nodiscard]] bool GetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) override;
        [[nodiscard]] bool SetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) override;
        [[nodiscard]] bool SetSettleTime(std::uint32_t display, std::int32_t milliseconds) override;

    private:
        // Null off the worker thread, while not ready, or for an unsupported display.
        std::shared_ptr<IDdcChannel> Channel(std::uint32_t display);
        DdcPlugin& plugin_;
    };

    VCPCache cache_;
    MccsPart mccs_{*this};
    // Read by callers and by the worker's own jobs, so it never changes while
    // they may run: made by the first start before any job, stopped (not
    // deleted) by StopEventsAndWorker, deleted with the plug-in's members.
    std::unique_ptr<LumiraThread> thread_;
    std::mutex channelMutex_;
    std::map<std::uint32_t, std::shared_ptr<IDdcChannel>> channels_;
    LockedMap<std::uint32_t, std::string> driverNames_;
    IDisplay* displays_ = nullptr;
    LockedMap<std::uint32_t, std::int32_t> snapshot_;
    EventListener listener_;
    bool ownsDriver_ = false;
    // What jobs and completion handlers reach; cut when the plug-in goes, after
    // the worker's stop, so a late handler or a sync wait on its own thread
    // finds nothing.
    WeakLinkOwner<DdcPlugin> link_{this};
};

} // namespace Lumira
