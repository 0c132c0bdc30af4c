// The on-screen-display plug-in (PluginIds::Osd) of the maker's
// factory-calibrated laptops: the same IOsd as OSDPlugin, for the computer's
// own panel (the product display). It keeps each view mode's contrast and
// colour preset (ModeSettings), runs the factory calibration at start and
// when HDR goes off, applies contrast itself on Ferrow systems and Pelto
// panels, and passes the DDC plug-in's control-code events on as its own.
// It has no input switching and no polls (no IOsdPoll).
//
// Threads: every write, every event handling and the start-up run as jobs on
// its one worker; reads run on the caller's thread, except QueryValue's view
// mode. Ready (1) once the plug-ins 3, 2, 9, 13, 14 and 41 are; until then
// every IOsd call answers false and every event is ignored.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/plugins/osd/ModeSettings.h"
#include "Vistrel/plugins/osd/OSDDataEventArgs.h"
#include "Vistrel/plugins/osd/OSD_Brightness.h"
#include "Vistrel/plugins/osd/OSD_ViewMode.h"
#include "Vistrel/plugins/osd/OsdPeers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class IDdc;
class IDisplay;
class IGdi;
class ILumiraService;
class IStorage;
class IWmiBrightness;
class IZentuService;
struct DisplayProbe;

class OSDCalPlugin : public PlugInBase, public IOsd {
public:
    static constexpr PluginID Id = PluginIds::Osd;
    static constexpr std::int32_t DefaultBrightnessPercent = 90;

    static constexpr std::int32_t UserPreset = 11;

    static constexpr const char* PeltoContrastValue = "Pelto_Contrast";
    static constexpr std::uint32_t DefaultContrast = 50;
    // An outside view-mode request this soon after the plug-in's own change is its echo.
    static constexpr std::uint32_t OwnModeChangeMs = 1000;
    // A panel without DDC/CI is given this long before a mode's settings are emulated.
    static constexpr std::uint32_t EmulatedModeSettleMs = 500;

    static constexpr std::uint32_t OsdNotifyMessage = 4025;
    static constexpr WPARAM BrightnessDownKey = 0xE00012;
    static constexpr WPARAM BrightnessUpKey = 0xE00017;

    explicit OSDCalPlugin(IProduct* owner);
    ~OSDCalPlugin() override;

    std::int32_t SetReady() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;
    void OnStop() override;

    // IOsd
    bool RestoreFactoryDefaults(std::uint32_t display) override;
    bool RefreshValues(std::uint32_t display, const std::vector<std::uint8_t>& codes, PostKind postKind) override;
    bool RefreshValue(std::uint32_t display, std::uint8_t code) override;
    bool GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>& values) override;
    bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                  std::uint16_t& current) override;
    bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                    std::uint16_t& current) override;
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override;
    bool SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value) override;
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token) override;
    void ApplyViewMode(std::uint32_t display, std::uint16_t mode) override;
    bool GetValueForService(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                            std::uint16_t& current) override;

    // Job bodies, on the worker.
    bool SetControlValue(std::uint32_t display, std::int32_t code, std::int32_t value);
    void ApplyModeSettings(std::uint32_t display, std::int32_t mode);
    void ForwardControlEvent(PluginID source, OSDDataEventArgs args);
    bool HandleWindowMessage(WmNotificationArgs message);
    void CheckFactoryCalibration(std::uint32_t display);
    // 0..100 as the Pelto panel's contrast table.
    void ApplyContrastRamp(std::int32_t contrast);

    OSD_Brightness& Brightness() { return brightness_; }
    OSD_ViewMode& ViewMode() { return viewMode_; }
    ModeSettings& Modes() { return modes_; }

    // Whether the session is locked, for every instance of the process.
    static bool SessionLocked();

private:
    bool IsReadyNow() const { return GetState() == Ready; }
    DisplayProbe Probe() const { return peers_.Probe(); }
    std::uint32_t ProductDisplay() const { return peers_.ProductDisplay(); }
    std::uint32_t Resolve(std::uint32_t display) const { return display == 0 ? ProductDisplay() : display; }
    bool Lists(std::uint32_t display, std::int32_t code) const;
    bool Emulates(std::uint32_t display, std::int32_t code) const;
    bool IsProductPanel(std::uint32_t display) const;
    bool Post(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token);
    bool PostWrite(std::uint32_t display, std::int32_t code, std::int32_t value, std::shared_ptr<IWorkToken>* token);
    void PostStartUp();
    void RecordModeChange();
    std::int32_t CurrentMode(std::uint32_t display) { return viewMode_.GetCurrentMode(display); }
    bool ReadValue(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                   std::int32_t& current);
    bool WriteGeneric(std::uint32_t display, std::int32_t code, std::int32_t value);
    bool WriteContrast(std::uint32_t display, std::int32_t value, bool& handled);
    void WriteModeFile();
    void RaiseControlEvent(const OSDDataEventArgs& args);

    void StartUp();
    void ResumeSession();
    void OnConfigChanged();
    bool IsHdrOutput(std::uint32_t display) const;

    OsdPeers peers_;
    IStorage* storage_ = nullptr;

    std::unique_ptr<LumiraThread> worker_;
    OSD_Brightness brightness_;
    OSD_ViewMode viewMode_;
    ModeSettings modes_;
    // Written on the worker, read by ApplyViewMode on callers' threads.
    std::atomic<std::uint32_t> lastModeChange_{0};
    std::atomic<bool> startUpPosted_{false};
    EventListener listener_;
    // What every job of the worker reaches; cut once the worker has stopped
    // (its jobs reach other plug-ins, which go after every stop) and when the
    // plug-in goes.
    WeakLinkOwner<OSDCalPlugin> link_{this};
};

} // namespace Lumira
