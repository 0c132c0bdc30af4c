// The monitor's own keys, as window messages of the hidden main window,
// handled on the on-screen-display plug-in's main worker.
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

#include <algorithm>
#include <vector>

namespace Lumira {

namespace {

// Turns window messages into work for the other parts of the plug-in. A key message is offered
// first to the game display, then to the brightness handler, and last to a switch of
// single-purpose keys; the first to answer true ends the search. The other two messages lead to
// re-reads of the input source, one at once on a new thread, one by a timer after a new input has
// been written. Only the key path can report a message as handled.
constexpr std::int32_t TenSteps = 10;
constexpr std::int32_t ShowMainPage = 1;

// Display modes in which the panel's brightness is the mode's own.
bool FixesBrightness(std::int32_t mode) { return mode >= 6 && mode <= 9; }

void ShowApplication(IProduct* owner)
{
    if (IApp* app = owner != nullptr ? owner->GetApp() : nullptr) {
        app->PostShowCommand(ShowMainPage);
    }
}

} // namespace

// Without an owner, an application object or a main window the notice is dropped, and the caller
// is not told.
void OSDPlugin::PostToMainWindow(WPARAM command)
{
    IApp* app = GetOwner() != nullptr ? GetOwner()->GetApp() : nullptr;
    HWND window = nullptr;
    if (app != nullptr && app->GetHandle(IApp::MainWindowHandle, window) && window != nullptr) {
        // Posted, never sent: the worker does not wait for the main window.
        static_cast<void>(Platform::PostMessage(window, WM_COMMAND, command, 0));
    }
}

bool OSDPlugin::HandleWindowMessage(WmNotificationArgs message)
{
    switch (message.message) {
    case OsdNotifyMessage:
        return HandleOsdKey(static_cast<std::uint32_t>(message.wParam), static_cast<std::uint32_t>(message.lParam));
    case MonitorMessage:
        // RereadInputSource sleeps 2 s before its second and its third read; run here, it would
        // hold the worker for at least 4 s.
        if (IExecute* executor = GetExecutor()) {
            executor->RunOnNewThread(Delegate(LinkedJob(&OSDPlugin::RereadInputSource)));
        }
        return false;
    case ToggleInputMessage:
        ToggleInput(0);
        // The timer runs the same tick as the input poll, so after 15 s the toggle comes back
        // through this switch as MonitorMessage. The lock guards the timer tokens.
        if (IExecute* executor = GetExecutor()) {
            std::lock_guard lock(timerMutex_);
            executor->SetTimer(0, InputToggleRereadMs, false, LinkedJob(&OSDPlugin::OnInputPollTimer),
                               &toggleRereadTimer_);
        }
        return false;
    default:
        return false;
    }
}

// The repeat count reaches the game display and the log only: a brightness key with a count of 5
// still moves the brightness once.
bool OSDPlugin::HandleOsdKey(std::uint32_t key, std::uint32_t repeat)
{
    if (repeat != 0) {
        DebugPrintW("[WM_GLINT_OSD_NOTIFY] repeate count  = %d", static_cast<int>(repeat));
    }
    if (gameOsd_.HandleKey(key, repeat) || HandleBrightnessKey(key)) {
        return true;
    }
    const std::uint32_t display = ProductDisplay();
    switch (key) {
    case KeyRereadPreset:
        sync_.syncFromScaler(display, VcpCode::ColorPreset);
        return true;
    case KeyRereadContrast:
        sync_.syncFromScaler(display, VcpCode::Contrast);
        return true;
    case KeyRereadModes:
        sync_.syncFromScaler(display, VcpCode::DisplayMode);
        sync_.syncFromScaler(display, VcpCode::Contrast);
        sync_.syncFromScaler(display, VcpCode::ColorPreset);
        return true;
    case KeyCycleDisplayMode:
        CycleDisplayMode(display);
        return true;
    case KeyOpenApplication:
        ShowApplication(GetOwner());
        return true;
    default:
        return false;
    }
}

// The ten-step keys count only on a calibrated laptop panel or an all-in-one panel without WMI
// brightness. Elsewhere they stay as they are, fail the test for the two single-step keys and are
// answered with false.
bool OSDPlugin::HandleBrightnessKey(std::uint32_t key)
{
    const std::uint32_t display = ProductDisplay();
    std::int32_t step = 1;
    bool allowed = true;
    const MonitorType type = TestSystemInfo::GetMonitorType(Probe(), display);
    if ((type == MonitorType::CalibratedLaptopPanel || type == MonitorType::AllInOnePanel) &&
        (peers_.wmi == nullptr || !peers_.wmi->IsSupported())) {
        if (key == KeyBrightnessDown || key == KeyBrightnessUp || key == KeyBrightnessDownTen ||
            key == KeyBrightnessUpTen) {
            std::int32_t minimum = 0, maximum = 0, mode = 0;
            if (peers_.ddc != nullptr &&
                peers_.ddc->GetCachedVCP(display, VcpCode::DisplayMode, minimum, maximum, mode) &&
                FixesBrightness(mode)) {
                // In modes 6 to 9 the notice is the whole effect. HandleOsdKey has no case for a
                // brightness key, so this false makes the message end as not handled.
                PostToMainWindow(ModeBrightnessNotice);
                return false;
            }
        }
        // KeyBrightnessUpTen becomes KeyBrightnessUp with a step of 10, so the code below has two
        // keys to tell apart instead of four.
        if (key == KeyBrightnessDownTen || key == KeyBrightnessUpTen) {
            key = key == KeyBrightnessDownTen ? KeyBrightnessDown : KeyBrightnessUp;
            step = TenSteps;
        }
        if (auto* panel = PluginAs<IDisplay_NorvikAIO>(GetOwner(), PluginIds::Displays)) {
            allowed = !panel->IsHdrOn();
        }
    }
    if (key != KeyBrightnessDown && key != KeyBrightnessUp) {
        return false;
    }
    // With HDR on, the brightness stays as it is, yet the key still counts as taken.
    if (!allowed) {
        PostToMainWindow(HdrBrightnessNotice);
    } else if (key == KeyBrightnessDown) {
        brightness_.StepDown(display, step);
    } else {
        brightness_.StepUp(display, step);
    }
    return true;
}

void OSDPlugin::CycleDisplayMode(std::uint32_t display)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    if (peers_.ddc != nullptr && peers_.ddc->GetCachedVCP(display, VcpCode::DisplayMode, minimum, maximum, current) &&
        peers_.ddc->IsValueSupported(display, VcpCode::DisplayMode, 7)) {
        std::vector<std::int32_t> modes;
        // The cycle opens with 10, or with 0 where 10 is not supported, or directly with 7 where
        // neither is. With 10 supported, 7 leads to 8, and 9 leads back to 10.
        if (peers_.ddc->IsValueSupported(display, VcpCode::DisplayMode, 10)) {
            modes.push_back(10);
        } else if (peers_.ddc->IsValueSupported(display, VcpCode::DisplayMode, 0)) {
            modes.push_back(0);
        }
        modes.insert(modes.end(), {7, 8, 9});
        auto at = std::find(modes.begin(), modes.end(), current);
        // A current mode outside the cycle, such as 3, starts it from the front. The end test has
        // to come first, because at + 1 may not be formed from the end iterator.
        const std::int32_t next = at == modes.end() || at + 1 == modes.end() ? modes.front() : *(at + 1);
        // Asynchronous; the monitor answers with "vcp220".
        static_cast<void>(peers_.ddc->SetVCP(display, VcpCode::DisplayMode, next));
    }
    // Shown even when no mode was written, for instance when the monitor does not support mode 7.
    ShowApplication(GetOwner());
}

} // namespace Lumira
