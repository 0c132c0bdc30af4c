// Desktop partitioning (PluginIds::Partition): keeps the on/off state and each
// screen's layout type and grids through its settings, turns window events
// into partition messages for the partition message thread, and owns the job
// and window threads on which the subsystem's work and windows live.
//
// Requests and events are honoured only while the plug-in is ready (1); window
// events only while partitioning is on and this process owns it (DPSync).
// Display arguments follow IDesktopPartition. The product line's variant
// derives from this class.
#pragma once

#include "Vistrel/partition/data/DPSettings.h"
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <atomic>
#include <memory>

namespace Lumira {

class IDisplay;
class ILumiraService;
class IStorage;
class LumiraUiThread;
class SystemEventArgs;

class PartitionChangedEventArgs : public DataEventArgs {
public:
    PartitionChangedEventArgs(std::int32_t display, std::int32_t layoutType)
        : DataEventArgs("partition_changed"), display(display), layoutType(layoutType)
    {
    }
    std::int32_t display;
    std::int32_t layoutType;
};

class DPSnapEventArgs : public DataEventArgs {
public:
    explicit DPSnapEventArgs(HWND window) : DataEventArgs("SnapToGrid"), window(window) {}
    HWND window;
};

class DesktopPartitonPlugin : public PlugInBase, public IDesktopPartition {
public:
    static constexpr PluginID Id = PluginIds::Partition;
    // How long the start waits for the main window.
    static constexpr std::int32_t MainWindowWaitMs = 3000;
    static constexpr std::uint32_t ThreadStopWaitMs = 15000;
    // "dp.screen_changed" follows a display configuration change after this.
    static constexpr std::uint32_t ScreenChangedDelayMs = 200;

    explicit DesktopPartitonPlugin(IProduct* owner);
    // The product the partition windows' editing model is made from.
    IProduct* OwnerProduct() const { return GetOwner(); }
    ~DesktopPartitonPlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnStop() override;
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    // IDesktopPartition.
    std::int32_t GetLayoutType(std::uint32_t display) override;
    std::int32_t SetLayoutType(std::uint32_t display, std::int32_t layoutType) override;
    bool GetLayoutRects(std::uint32_t display, DPRects& rects) override;
    bool GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex) override;
    bool GetTemplateRectsDefault(std::uint32_t display, DPRects& rects) override;
    bool SetTemplateRects(std::uint32_t display, const DPRects& rects, std::int32_t templateIndex) override;
    bool SetTemplateRectsDefault(std::uint32_t display, const DPRects& rects) override;
    bool GetDefaultGrid(std::uint32_t display, DPRects& rects) override;
    void IdentifyGrids() override;
    void ShowGrids(std::uint32_t display, std::int32_t templateIndex) override;
    void ShowGridsDefault(std::uint32_t display) override;
    bool IsEnabledOn(std::uint32_t display) override;
    bool SetEnabledOn(std::uint32_t display, bool enabled) override;
    bool IsEnabled() override;
    void SetEnabled(bool enabled) override;
    void LoadDisplayLayouts() override;
    bool StoreLayoutType(std::uint32_t display, std::int32_t layoutType) override;
    std::uint32_t GetFeatureFlagsFor(std::uint32_t display) override;
    std::uint32_t GetFeatureFlags() override;
    void SnapWindowAt(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                      std::uint32_t delayMs) override;
    void SnapWindowToCell(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                          std::uint32_t delayMs) override;
    bool RunOnJobThread(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override;
    bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override;
    bool GetTemplateLayoutTypes(std::vector<std::int32_t>& types) override;
    std::int32_t TemplateIndexOf(std::int32_t layoutType) override;
    std::int32_t GetCurrentTemplateType() override;
    bool IsTemplateLayout(std::int32_t layoutType) override;
    bool IsSnappableWindow(HWND window) override;

    // Forgets the screen's stored grids and writes its file.
    virtual void ClearDisplayGrids(std::uint32_t display);
    virtual bool GetBuiltInLayoutRects(std::int32_t layoutType, DPRects& rects);
    // From the screen's settings file, else (this class only) its registry grid.
    virtual bool GetStoredGridRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex);
    bool GetStoredGridRectsDefault(std::uint32_t display, DPRects& rects);

    // A display argument as a screen number: 0 and ids go through the displays plug-in.
    std::uint32_t ScreenOf(std::uint32_t display);

protected:
    // Stops the threads and windows while the whole object still stands; a
    // derived plug-in calls it first in its own destructor, since the message
    // and window threads call its overrides. A second call does nothing.
    void StopBeforeDestruction();
    virtual void FirePartitionChanged(std::uint32_t display, std::int32_t layoutType);
    virtual void FireOnOff(bool enabled);
    // The start's second half, once the displays and service plug-ins are ready.
    virtual void StartWork();
    virtual void DispatchSystemEvent(std::uint32_t eventId, const SystemEventArgs* args);
    // After "partition_changed" or "dp_on_off", and after a screen's grid was stored.
    virtual void OnPartitionUpdated() {}

    // The stored layout type of a screen; `defaultLayoutType_` when none.
    std::int32_t ReadStoredLayoutType(std::uint32_t screen);
    // The "CustomGrids" value of the screen as fractions.
    bool ReadRegistryGrid(std::uint32_t screen, DPRects& rects);
    void Post(std::uint32_t message, std::uint64_t param1, std::uint64_t param2, std::uint64_t extra = 0);
    bool EnabledFlag() const { return enabled_.load(); }

    IDisplay* Displays() const { return displays_; }
    IStorage* Storage() const { return storage_; }
    DPSettings& Settings() { return settings_; }

    std::int32_t defaultLayoutType_ = 0;

private:
    void CreateMainWindow();
    void DestroyWindowSide();
    void LookUpPlugins();
    void ScreenChanged();

    std::unique_ptr<LumiraUiThread> jobThread_;
    std::unique_ptr<LumiraUiThread> windowThread_;
    IDisplay* displays_ = nullptr;
    ILumiraService* service_ = nullptr;
    DPSettings settings_;
    IStorage* storage_;
    std::atomic<HWND> mainWindow_{nullptr};
    DPMsgDispatcher dispatcher_;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> stopped_{false};
    EventListener listener_;
    // The window jobs' way back, cut once the window thread has stopped: the
    // jobs queued at the stop run first, one still running on a thread the
    // stop gave up on is waited for.
    WeakLinkOwner<DesktopPartitonPlugin> link_{this};
};

} // namespace Lumira
