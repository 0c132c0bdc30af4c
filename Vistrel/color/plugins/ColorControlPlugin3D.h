// The colour-mode plug-in (PluginIds::ColorModes). It keeps one colour profile
// per display of the displays plug-in (3), looks a requested mode up in it and
// hands the mode's tables to the graphics-card colour plug-in (41). The last
// mode of each display is stored as "color_mode" under the display's uid, and
// every applied mode is announced as "mode_changed" (ColorModeEventArgs).
//
// Threads: the interface runs on its callers' threads and only reads the
// state or queues a job; initialisation and every mode run one after another
// on the plug-in's own worker, which alone touches the scratch mode record.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IColorControl3dLut2.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Lumira {

class ColorModeData;
class ColorProfile3D;
class IColorGraphicAPI;
class IDisplay;
class ILumiraJob;
class IStorage;
class LumiraThread;

class ColorControlPlugin3D : public PlugInBase, public IColorControl3dLutOnly, public IColorControl3dLut2 {
public:
    static constexpr PluginID Id = PluginIds::ColorModes;
    static constexpr const char* kStoredModeValue = "color_mode";

    explicit ColorControlPlugin3D(IProduct* owner);
    ~ColorControlPlugin3D() override;

    bool GetName(std::string& name) const override;
    // Start: waits for plug-ins 3 and 41, then initialises on the worker.
    std::int32_t SetReady() override;
    void OnStop() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    // "ConfigChanged" of the displays plug-in rebuilds the profiles.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    virtual bool GetDisplays(std::vector<DisplayInfo>& displays);
    virtual void SaveColorMode(std::uint32_t display, const std::string& mode);
    // "0" when nothing was stored for the display (0 the current display).
    virtual void LoadColorMode(std::uint32_t display, std::string& mode);
    virtual void Initialize();
    virtual void ApplyColorMode(std::uint32_t display, std::string mode);

    // IColorControl3dLutOnly
    bool IsAvailable() override;
    void SetColorMode(std::uint32_t display, const std::string& mode) override;
    bool Is3DLutSupported() override;
    // IColorControl3dLut2
    bool Reset3DLut(std::uint32_t display) override;

private:
    void LoadProfiles();
    void ClearProfiles();
    void PostInitialize();
    void PostMode(std::uint32_t display, const std::string& mode);
    bool Post(std::shared_ptr<ILumiraJob> job);

    IDisplay* displays_ = nullptr;
    IStorage* storage_ = nullptr;
    std::atomic<IColorGraphicAPI*> graphicsApi_{nullptr};
    std::unique_ptr<LumiraThread> workThread_;
    // Held for the length of a post, so a stop on another thread cannot
    // delete the worker under a poster; cut before the worker stops.
    WeakLinkOwner<LumiraThread> workerLink_{workThread_.get()};
    std::unique_ptr<ColorModeData> modeData_; // worker only
    LockedMap<std::uint32_t, DisplayInfo> displayInfos_;
    LockedMap<std::uint32_t, std::shared_ptr<ColorProfile3D>> profiles_;
    EventListener listener_;
    // The jobs' way back; cut once the worker has stopped (the jobs reach the
    // displays plug-in, which goes after every stop).
    WeakLinkOwner<ColorControlPlugin3D> link_{this};
};

} // namespace Lumira
