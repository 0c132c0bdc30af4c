// The hub of Vistrel: it owns the plug-ins (through the service locator), the
// event aggregator, the product's worker, a window thread on the hidden main
// window and the timers, and it offers the product, execute and storage
// interfaces to everything else. The concrete product derives from it.
#pragma once

#include "Vistrel/core/events/EventAggregator.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/containers/LockedList.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/plugins/ServiceLocator.h"
#include "Vistrel/core/timers/TimerMap.h"
#include "Vistrel/core/threads/WindowThread.h"
#include "Vistrel/core/events/WmNotificationArgs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Lumira {

class ProductBase : public IProduct, public IExecute, public IStorage {
public:
    static constexpr std::string_view BaseRegistryRoot = "Software\\Lumira\\Glintel 2.0\\default";
    // Below the roaming and common application-data folders.
    static constexpr std::string_view DataSubFolder = "\\Lumira\\Glintel\\2.0";
    // Below the common application-data folder.
    static constexpr std::string_view SharedSubFolder = "\\Lumira\\Tintara\\shared";

    explicit ProductBase(IApp* app);
    // Stops a worker the product's stop did not reach.
    ~ProductBase() override;
    ProductBase(const ProductBase&) = delete;
    ProductBase& operator=(const ProductBase&) = delete;

    // IProduct.
    std::int32_t GetRunState() const override { return runState_.load(); }
    std::int32_t GetProductValue() const override { return productValue_; }
    IPlugin* FindPlugin(PluginID id) override;
    // The product names its services and pipes; the base names nothing.
    std::string GetName(std::int32_t kind) override;
    // Ignored while stopping or stopped; system event 16 goes to the timers.
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;
    void RaiseData(std::uint32_t sourceId, const DataEventArgs* args) override;
    void RaiseData2(std::uint32_t sourceId, const DataEventArgs* args) override;
    void RaisePluginEvent(std::uint32_t pluginId, std::int32_t state) override;
    void SetActivePresenter(Object* object) override;
    void ClearActivePresenter(Object* object) override;
    // On the main window, from the main window's thread.
    bool RegisterHotKey(std::int32_t id, UINT modifiers, UINT virtualKey) override;
    bool UnregisterHotKey(std::int32_t id) override;
    void FormatText(std::string_view text) override;
    IApp* GetApp() override { return app_; }
    void AddListener(EventType type, std::uint32_t id, IEvent* listener) override;
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener) override;
    // Called by the product's shutdown and initialisation.
    virtual void Stop();
    virtual void Start();

    // IExecute.
    bool ExecuteOnUi(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override;
    bool ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override;
    bool ExecuteOn(ILumiraThread* thread, const Delegate& job, std::shared_ptr<IWorkToken>* token,
                   PostKind kind) override;
    bool RunOnNewThread(const Delegate& job) override;
    bool SetTimer(UINT_PTR timerId, std::uint32_t intervalMs, bool repeat, std::shared_ptr<ILumiraJob> job,
                  TimerToken* token) override;
    bool InvokeOnPresenter(Object* object, const std::function<void(IPresenter2&)>& function) override;

    // IStorage.
    bool SetBinary(std::int32_t hive, std::string_view name, std::span<const BYTE> data,
                   std::string_view subKey) override;
    bool SetDword(std::int32_t hive, std::string_view name, DWORD value, std::string_view subKey) override;
    bool SetString(std::int32_t hive, std::string_view name, std::string_view text, std::string_view subKey) override;
    // A stored value larger than the buffer zeroes the buffer and answers false.
    bool GetBinary(std::int32_t hive, std::string_view name, std::span<BYTE> buffer, DWORD& size,
                   std::string_view subKey) override;
    DWORD GetDword(std::int32_t hive, std::string_view name, DWORD defaultValue, std::string_view subKey) override;
    bool GetString(std::int32_t hive, std::string_view name, std::string& text, std::string_view subKey) override;
    bool SetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD value) override;
    bool SetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name,
                     std::string_view text) override;
    bool GetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD& value) override;
    // Texts of 300 characters or more do not fit and answer false.
    bool GetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name, std::string& text) override;
    std::string GetRegistryRoot() override;
    bool GetDataFolder(std::int32_t kind, std::string& path) override;
    bool GetSharedFolder(std::string& path) override;

    // WM_TIMER of the main window: the timer's job runs here.
    void OnTimer(const WmNotificationArgs& args);

    // The longest text GetStringAt reads.
    static constexpr std::size_t StringAtLimit = 299;

protected:
    std::shared_ptr<ServiceLocator> GetServiceLocator() const;
    std::shared_ptr<EventAggregator> GetAggregator() const;
    std::shared_ptr<LumiraThread> GetWorkerThread() const;
    std::shared_ptr<WindowThread> GetMainWindowThread() const;
    // The main window from the application object (handle kind 1); null when
    // there is no application object or window yet.
    HWND GetMainWindow() const;

    // The page cookies, loaded on the worker when the product starts and saved
    // there when it stops; the base keeps none.
    virtual bool LoadCookies() { return false; }
    virtual bool SaveCookies() { return false; }
    // The builder of the displays manager, registered under PluginIds::Displays at start.
    virtual std::unique_ptr<IPluginFactory> CreateDisplaysManagerFactory() { return nullptr; }

private:
    bool IsStopping() const;
    // The key path of the root, with the sub-key after a backslash when given.
    std::string RootKeyPath(std::string_view subKey);
    void PostCookieJob(bool save);
    struct TakenThreads {
        std::shared_ptr<LumiraThread> worker;
        std::shared_ptr<WindowThread> windowThread;
    };
    // Takes both threads out of the product and stops the worker; the jobs
    // queued before its stop marker run first.
    TakenThreads TakeAndStopThreads();

    const std::int32_t productValue_ = 0;
    IApp* const app_;
    mutable std::mutex partsMutex_;
    std::shared_ptr<ServiceLocator> locator_;
    std::shared_ptr<EventAggregator> aggregator_;
    std::shared_ptr<WindowThread> mainWindowThread_;
    std::shared_ptr<LumiraThread> worker_;
    TimerMap timers_;
    // The active presenter's link, replaced under the lock and held outside
    // it for the length of a call: a window job the presenter runs inline may
    // reach the product again, and a presenter cleared on another thread waits
    // for the call in progress.
    std::unique_ptr<WeakLinkOwner<IPresenter2>> presenter_;
    // The presenter that link leads to: compared, never called through.
    IPresenter2* presenterTarget_ = nullptr;
    WeakLink<IPresenter2> PresenterLink();
    std::mutex presenterMutex_;
    LockedList<std::int32_t> hotKeys_;
    std::atomic<std::int32_t> runState_{Constructed};
    std::atomic<bool> started_{false};
    // The cookie jobs reach the product's storage, which the derived product
    // answers: the stop cuts the link while that is still there.
    WeakLinkOwner<ProductBase> cookieLink_{this};
};

} // namespace Lumira
