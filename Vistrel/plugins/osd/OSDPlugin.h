// The on-screen-display plug-in (PluginIds::Osd) of computers outside the
// product line: the one road by which the rest of Vistrel reads and changes
// an external monitor's own menu settings. Each control code goes to its back
// end (the DDC plug-in, the brightness control for 16, the computer's volume
// for 98 and 141, the view modes for 220, the gamma emulation for codes the
// monitor lacks), and the changes the DDC, WMI brightness and volume
// plug-ins announce come back out as this plug-in's own "vcp%d" events.
//
// Threads: every job runs on the main worker, except the scaler poll, which
// has a worker of its own so its waiting reads and pauses never hold the
// main one up. Events arrive on their raisers' threads and only decide which
// job to post. Ready (1) once the plug-ins 3, 2, 12, 9, 13 and 14 are; until
// then every IOsd call answers false and every event is ignored.
//
// The input source decides between game mode (an external input on the
// product display: the display service locks the input devices, the power
// button is switched off, the computer stays awake, a second display takes
// over) and PC mode (all of it undone). The monitor's own keys arrive as
// window messages and are handled on the main worker.
#pragma once

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IOsdPoll.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/timers/TimerToken.h"
#include "Vistrel/plugins/osd/GameOSD.h"
#include "Vistrel/plugins/osd/MultiScreen_NorvikAIO.h"
#include "Vistrel/plugins/osd/OSDDataEventArgs.h"
#include "Vistrel/plugins/osd/OSD_Brightness.h"
#include "Vistrel/plugins/osd/OSD_Sync.h"
#include "Vistrel/plugins/osd/OSD_ViewMode.h"
#include "Vistrel/plugins/osd/OsdPeers.h"
#include "Vistrel/plugins/osd/PowerButton.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDdc;
class IDisplay;
class IGdi;
class ILumiraService;
class IMasterVolume;
class IWmiBrightness;
class IZentuService;

class OSDPlugin : public PlugInBase, public IOsd, public IOsdPoll {
public:
    static constexpr PluginID Id = PluginIds::Osd;
    static constexpr std::int32_t DefaultBrightnessPercent = 90;

    // MCCS mute values.
    static constexpr std::int32_t Muted = 1;
    static constexpr std::int32_t Unmuted = 2;
    // Input-source values.
    static constexpr std::int32_t Dvi1 = 3;
    static constexpr std::int32_t DisplayPort1 = 15;
    static constexpr std::int32_t DisplayPort2 = 16;
    static constexpr std::int32_t Hdmi1 = 17;
    static constexpr std::int32_t Hdmi2 = 18;
    static constexpr std::int32_t ListedExternalInput = 83;

    static constexpr UINT_PTR InputPollTimerId = 19;
    static constexpr UINT_PTR ScalerPollTimerId = 32771;
    static constexpr std::uint32_t StartUpInputPollMs = 30000;
    static constexpr std::uint32_t StartUpScalerPollMs = 15000;
    // The monitor is given this long between the scaler poll's reads.
    static constexpr std::uint32_t ScalerReadPauseMs = 100;
    // A view-mode change settles this long before the brightness is read again.
    static constexpr std::uint32_t ViewModeSettleMs = 300;
    // A computer's brightness change this soon after the user's input was the user's: it goes to the monitor.
    static constexpr std::uint32_t UserInputWindowMs = 1000;
    // The listed platform's monitor takes this long over a factory reset.
    static constexpr std::uint32_t ListedResetSettleMs = 2000;
    static constexpr std::uint32_t MonitorMessage = 4029;
    // The monitor-key messages of the hidden main window.
    static constexpr std::uint32_t OsdNotifyMessage = 4025;
    static constexpr std::uint32_t ToggleInputMessage = 4031;
    static constexpr std::uint32_t InputToggleRereadMs = 15000;
    static constexpr std::uint32_t InputRereadPauseMs = 2000;
    static constexpr int InputRereads = 3;
    static constexpr std::int32_t ToggleInput21 = 21;
    // Notices posted to the main window as WM_COMMAND.
    static constexpr WPARAM HdrBrightnessNotice = 1040;
    static constexpr WPARAM ModeBrightnessNotice = 1045;
    // Monitor keys of message 4025.
    static constexpr std::uint32_t KeyBrightnessDown = 0xE00012;
    static constexpr std::uint32_t KeyBrightnessUp = 0xE00017;
    static constexpr std::uint32_t KeyBrightnessDownTen = 0xF00012;
    static constexpr std::uint32_t KeyBrightnessUpTen = 0xF00017;
    static constexpr std::uint32_t KeyRereadPreset = 0xE00062;
    static constexpr std::uint32_t KeyRereadContrast = 0xE00063;
    static constexpr std::uint32_t KeyRereadModes = 0xE00064;
    static constexpr std::uint32_t KeyCycleDisplayMode = 0xE0006F;
    static constexpr std::uint32_t KeyOpenApplication = 0xE00070;

    explicit OSDPlugin(IProduct* owner);
    ~OSDPlugin() override;

    // The product's start.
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
    bool SwitchToComputerInput(std::uint32_t display) override;
    bool SwitchToExternalInput(std::uint32_t display) override;
    bool PostJob(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token) override;
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool GetValueForService(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                            std::uint16_t& current) override;

    // IOsdPoll
    void SetInputPolling(bool on, std::uint32_t intervalMs) override;
    void SetScalerPolling(bool on, std::uint32_t intervalMs) override;

    // The body of every write job, on the main worker.
    bool SetControlValue(std::uint32_t display, std::int32_t code, std::int32_t value);
    // The body of every relayed change, on the main worker.
    void ForwardControlEvent(PluginID source, OSDDataEventArgs args);
    void RaiseControlEvent(const OSDDataEventArgs& args);

    // 3, else the first of 16 and 15 the monitor lists for code 96, else 3; display 0 is the product display.
    std::int32_t GetComputerInput(std::uint32_t display);
    bool IsExternalInput(std::int32_t input) const;
    std::int32_t CurrentInput() const { return currentInput_.load(); }

    // The next input of the toggle (message 4031), written and waited for; on the worker.
    void ToggleInput(std::uint32_t display);
    // The toggle platform's next input: the one after the previous in 3, 17,
    // 21, skipping the current one; past the end, 3.
    static std::int32_t NextToggleInput(std::int32_t previous, std::int32_t current);
    // Three re-reads of the product display's input, 2 s apart; on a thread of its own.
    void RereadInputSource();
    // The input poll's tick: the re-read is posted and "polling_evt" raised.
    void OnInputPollTimer();
    // "filter" with several displays, else "lock"; "unlock".
    void LockInput(bool lock);
    bool HasSeveralDisplays();
    // The brightness keys; true when the key was taken.
    bool HandleBrightnessKey(std::uint32_t key);
    // The next display mode the monitor takes, then the application is shown.
    void CycleDisplayMode(std::uint32_t display);

    OSD_Brightness& Brightness() { return brightness_; }
    MultiScreen& MultiScreenControl() { return multiScreen_; }
    PowerButton& PowerButtonControl() { return powerButton_; }
    OSD_ViewMode& ViewMode() { return viewMode_; }
    OSD_Sync& Sync() { return sync_; }

    // The scaler poll's tick and its body (on the scaler-poll worker).
    void OnScalerPollTimer();
    void PollScaler();
    void SyncProductBrightness();
    void SyncBrightnessLater(std::uint32_t delayMs);

protected:
    // Hooks of the input switching, the game and PC modes, the monitor keys and
    // the multi-screen control.
    virtual void EnterGameMode();
    virtual void EnterPcMode();
    virtual void OnConfigChanged();
    virtual void EngageMultiScreen();
    virtual void InitMultiScreen();
    virtual void ForwardToMultiScreen(std::uint32_t type, const SystemEventArgs* args);
    virtual void StartInputPolling(std::uint32_t intervalMs);
    virtual bool HandleWindowMessage(WmNotificationArgs message);

    IDdc* Ddc() const { return peers_.ddc; }
    IDisplay* Displays() const { return peers_.displays; }
    std::uint32_t ProductDisplay() const { return peers_.ProductDisplay(); }

private:
    bool IsReadyNow() const { return GetState() == Ready; }
    // Display 0 is the product display.
    std::uint32_t Resolve(std::uint32_t display) const;
    bool Lists(std::uint32_t display, std::int32_t code) const;
    // One of the platforms whose gains go to the monitor only.
    static bool GainsStayOnMonitor();
    bool Post(const std::shared_ptr<ILumiraJob>& job, std::shared_ptr<IWorkToken>* token, PostKind kind);
    bool PostWrite(std::uint32_t display, std::int32_t code, std::int32_t value, std::shared_ptr<IWorkToken>* token);
    void PostChange(PluginID source, OSDDataEventArgs args);
    void PostCall(void (OSDPlugin::*call)(), PostKind kind);
    // The cached DDC read, or the gamma emulation's for a code the monitor does not list.
    bool ReadCode(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                  std::int32_t& current);
    bool WriteEmulated(std::uint32_t display, std::int32_t code, std::int32_t value);
    bool ReadEmulated(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                      std::int32_t& current);
    bool EmulatesCode(std::uint32_t display, std::int32_t code) const;

    void StartUp();
    // A monitor-off notice stops the input poll where the monitor would not
    // answer it; a monitor-on notice starts it again on Tessup systems.
    void OnPowerSettingChange(const WmNotificationArgs& message);
    void SendServiceCommand(std::string_view text);
    // A job of the worker, a timer or a short-lived thread: runs the call while the plug-in is alive.
    std::shared_ptr<ILumiraJob> LinkedJob(void (OSDPlugin::*call)());
    DisplayProbe Probe() const { return peers_.Probe(); }
    void PostToMainWindow(WPARAM command);
    bool HandleOsdKey(std::uint32_t key, std::uint32_t repeat);
    void StartScalerPolling(std::uint32_t intervalMs);
    void StopTimers();
    void StopWorkers();
    void ForwardViewModeEvent(PluginID source, const OSDDataEventArgs& args);
    void ForwardAudioEvent(PluginID source, const OSDDataEventArgs& args);
    std::int32_t MuteValue() const;
    std::int32_t Volume() const;

    OsdPeers peers_;
    IMasterVolume* volume_ = nullptr;

    std::unique_ptr<LumiraThread> worker_;
    std::unique_ptr<LumiraThread> scalerWorker_;

    std::atomic<std::int32_t> nextExternalInput_{Hdmi1};
    GameOSD gameOsd_;
    std::atomic<std::int32_t> currentInput_{0};
    OSD_Brightness brightness_;
    OSD_ViewMode viewMode_;
    OSD_Sync sync_;
    std::atomic<std::int32_t> inputPollEnabled_{0};
    std::atomic<std::int32_t> scalerPollEnabled_{0};
    std::mutex timerMutex_;
    TimerToken inputPollTimer_;
    TimerToken scalerPollTimer_;
    TimerToken toggleRereadTimer_;
    std::atomic<std::int32_t> previousInput_{0};
    // The mute value of the last "vcp141" raised from a volume event; 0 before any.
    std::int32_t lastRaisedMute_ = 0;

    PowerButton powerButton_;
    MultiScreen_NorvikAIO multiScreen_;

    EventListener listener_;
    // What timers, jobs and short-lived threads reach; cut when the plug-in
    // stops. A tick that starts linked work on its own thread holds it again.
    WeakLinkOwner<OSDPlugin> link_{this};
};

} // namespace Lumira
