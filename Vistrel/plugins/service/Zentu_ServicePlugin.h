// The display-service client of the all-in-one line (PluginIds::DisplayService): window
// operations through the service's helper (done here when the helper is
// missing), session and generic requests, panel brightness, machine
// registry writes, wide gamut and the first-run report.
#pragma once

#include "Vistrel/core/features/ILumiraInelWideGamutControl.h"
#include "Vistrel/core/features/ILumiraInput.h"
#include "Vistrel/core/features/ILumiraRegistryAccess.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/features/ILumiraWmiBrightnessService.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/service/PipeRecord.h"
#include "Vistrel/plugins/service/ZentuServiceListener.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace Lumira {

class Zentu_ServicePlugin : public PlugInBase,
                            public IZentuService,
                            public ILumiraService,
                            public ILumiraWmiBrightnessService,
                            public ILumiraRegistryAccess,
                            public ILumiraInelWideGamutControl,
                            public ILumiraInput {
public:
    static constexpr PluginID Id = PluginIds::DisplayService;

    explicit Zentu_ServicePlugin(IProduct* owner);
    ~Zentu_ServicePlugin() override;

    bool GetName(std::string& name) const override;
    // Starts the listener once; the plug-in is ready when its window exists.
    std::int32_t SetReady() override;
    // Ends the listener's loop and waits for its thread.
    void OnStop() override;
    // The listener's window; null until it exists.
    HWND ListenerWindow() const { return listener_.Window(); }

    bool SetPcMode(bool computerMode) override;
    bool StartUacPromptNotify() override;
    void RaiseUacPrompt() override;
    bool ReportProductPanel(std::string_view identifier, std::uint32_t value) override;
    bool ReportFirstRun(std::uint32_t value) override;
    bool ReportPanelEx(std::string_view identifier, std::uint32_t value, std::uint32_t extra) override;
    bool ReportPanel(std::string_view identifier, std::uint32_t value) override;
    bool ReportPanelPair(std::string_view identifier, std::uint32_t first, std::uint32_t second) override;
    bool QueryAutoPivot(bool& supported) override;
    bool StartAutoPivotNotify() override;
    bool StopAutoPivotNotify() override;
    bool GetAutoPivotOrientations(std::int32_t& value, std::vector<std::int32_t>& angles) override;
    void RaiseAutoPivot(std::int32_t value) override;
    bool QueryText(std::string& text) override;
    bool CallWithFileLocked(std::string_view folder, std::string_view fileName, std::string_view text) override;

    // The three senders: each takes a filled record, which the answer
    // replaces; true when the answer's status is 1.
    virtual bool SendSessionRequest(std::span<std::uint8_t> record);
    virtual bool SendSecondSessionRequest(std::span<std::uint8_t> record);
    virtual bool SendGenericRequest(std::span<std::uint8_t> record);

    // Worked out once, on first use.
    std::string GetSessionPipeName();
    std::string GetSecondSessionPipeName();

    bool SendTexts3(std::string_view first, std::string_view second, std::string_view third) override;
    bool SendCommandText(std::string_view text) override;
    // Request 12: the key (at most 299 bytes), name and value (at most 99 each);
    // a text that does not fit is refused rather than cut into another key, and
    // so is a key outside the application's own machine key.
    bool WriteMachineRegistryString(std::string_view key, std::string_view name, std::string_view value) override;
    bool GetAsyncKeyState(std::int32_t virtualKey, std::int16_t& state) override;
    bool HitTestCursor(HWND window, std::uint32_t& result) override;
    bool HitTestPoint(HWND window, std::int32_t x, std::int32_t y, std::uint32_t& result) override;
    bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) override;
    bool RestoreWindow(HWND window) override;
    bool SetTopMost(HWND window, bool topMost) override;
    // Here: whether the window exists (not whether it was visible before).
    bool ShowWindow(HWND window, int command) override;
    bool SendValues15(std::uint32_t first, std::uint32_t second) override;
    bool QueryPair25(std::uint32_t& first, std::uint32_t& second) override;
    bool SendValue16(std::int16_t value) override;
    bool SendValue17(std::uint32_t value) override;
    bool SendRequest18() override;
    bool SendValues19(std::uint32_t first, std::uint32_t second, std::uint32_t third) override;
    bool SendScalerRects(std::span<const RECT> rects) override;
    bool RestartInputDevices(std::int32_t keyboard, std::int32_t mouse) override;
    // Asked once per process (the answer is reset with the process tables).
    bool IsServiceInstalled() override;
    bool IsHelperWindowPresent() override;
    bool genCertificate(std::string_view text) override;
    bool SendFlag13(bool flag) override;
    bool SendFlag14(bool flag) override;
    bool SendFlag20(bool flag) override;
    bool SendFlag21(bool flag) override;
    bool SendFlag22(bool flag) override;
    bool SendFlag23(bool flag) override;
    bool SendFlag24(bool flag) override;
    bool SendRect26(std::uint32_t value, const RECT& rect) override;
    bool SendRect27(const RECT& rect) override;
    bool SendValues28(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                      std::uint32_t fifth) override;
    bool SendValues29(std::uint32_t first, std::uint32_t second) override;
    bool SendValues30(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth) override;
    bool SendFlag31(bool flag) override;

    bool IsSupported(bool& supported) override;
    bool GetBrightness(std::int32_t& brightness) override;
    bool SetBrightness(std::int32_t value) override;
    bool GetLevels(std::vector<std::int32_t>& levels) override;

    // Request 13, under the same key rule as request 12; a key over 299
    // bytes, a name over 99 or data over 100 are refused.
    bool Write(std::string_view key, std::string_view name, std::span<const std::uint8_t> data) override;

    bool IsEnabled() override;
    bool Enable() override;
    bool Disable() override;

    bool Query40(std::uint32_t& value) override;

private:
    bool SendSessionCode(std::uint32_t code, std::initializer_list<std::pair<U32Field, std::uint32_t>> fields);
    bool SendFlag(std::uint32_t code, U32Field field, bool flag);
    bool SendGenericValue(std::uint32_t code, std::uint32_t value);
    bool IsOwnMachineKey(std::string_view key);
    bool SendPanelReport(std::uint32_t code, std::string_view identifier, std::uint32_t first, std::uint32_t extra,
                         std::uint32_t second);
    // 1001 sub 3; nothing when the request failed.
    std::optional<struct AutoPivotAnswer> QueryOrientations();
    void OnListenerReady();
    void StopListener();

    std::atomic<std::int32_t> started_{0};
    ZentuServiceListener listener_;
    std::once_flag sessionPipeOnce_;
    std::string sessionPipeName_;
    std::once_flag secondSessionPipeOnce_;
    std::string secondSessionPipeName_;
};

} // namespace Lumira
