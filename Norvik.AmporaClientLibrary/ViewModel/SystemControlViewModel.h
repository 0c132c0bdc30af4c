// The system-controls page's view model: the firmware's device mode, the OLED
// power saver of the service module "AmporaService" with its hourly background
// task, and the operating system's energy-saver changes passed on.
//
// The OLED operations block until the service answers and never raise: any
// failure, an unreachable service included, is false and leaves the task's
// registration as it was. The device-mode operations hold only the accessor,
// so a view model may go while they run. The energy-saver subscription is a
// token: a destroyed view model is never called.
#pragma once

#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClientLibrary/ViewModel/DeviceModes.h"
#include "Platform/core/EventSource.h"

#include <functional>
#include <memory>
#include <utility>

namespace Norvik::AmporaClientLibrary::ViewModel {

class SystemControlViewModel : public CommonViewModel {
public:
    SystemControlViewModel();
    ~SystemControlViewModel() override;

    Platform::Task<DeviceModes> GetCurrentDeviceMode();
    // (true, the mode read back) or (false, 0); a failed write fails the task.
    Platform::Task<std::pair<bool, DeviceModes>> SetDeviceMode(DeviceModes devicemode);

    bool IsOledSupported();
    bool GetOledToggleStatus();
    bool OledToggleOn();
    bool OledToggleOff();

    // Registers "OLEDBackgroundTask" (hourly) unless a task so named exists.
    void RegisterOLEDTask();
    // Unregisters the first task so named, cancelling a running instance.
    void UnregisterOLEDTask();

    // Raised on the thread that delivers the energy-saver notification.
    [[nodiscard]] Platform::EventToken AddBatterySaverStatusChanged(std::function<void()> handler);

private:
    void OnEnergySaverStatusChanged();

    Platform::EventSource<> batterySaverStatusChanged_;
    // Declared last: removed first, before what its handler reaches.
    Platform::EventToken energySaverToken_;
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
