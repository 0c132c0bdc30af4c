// The package's desktop component as the simulator plays it: on an
// app-service connection to the package, it answers the settings requests
// "getKrel", "setKrel", "executeKrel" and "validateAmpora" from the firmware
// behind Norvik's system service (whatever RPC server the process reaches:
// the simulated service in process in tests, the service daemon otherwise).
//
// Replies carry "response" and the managed flag "qev". Peak-shift schedules
// go out with their root in no namespace. Beyond the library's in-process
// rows it serves "F10Setting.BatteryChargeControl" and "PowerControl.CheckKOVAIHS";
// any other name or kind gets an empty "response". Requests from a package
// of another family than its own get no answer.
#pragma once

#include "Platform/winrt/AppServiceConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Simulators::DesktopComponent {

struct DesktopComponentKnobs {
    bool noAnswer = false;                // receive, never answer
    bool closeOnRequest = false;          // close the connection instead of answering
    std::optional<std::string> errorText; // answer this as "response" to every settings request
    bool managed = false;                 // "qev" "True"
};

class DesktopComponent {
public:
    // Answers on `connection` for the package of `ownFamily` only.
    DesktopComponent(std::shared_ptr<Platform::AppServiceConnection> connection, std::string ownFamily,
                     DesktopComponentKnobs knobs = {});
    // Stops answering; a request being answered finishes first.
    ~DesktopComponent();
    DesktopComponent(const DesktopComponent&) = delete;
    DesktopComponent& operator=(const DesktopComponent&) = delete;

    void SetKnobs(DesktopComponentKnobs knobs);
    // The answer to one request; nullopt when none is given.
    std::optional<Platform::ValueSet> Answer(const Platform::ValueSet& request) const;

private:
    static std::optional<Platform::ValueSet> AnswerWith(const DesktopComponentKnobs& knobs,
                                                        const Platform::ValueSet& request);

    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Platform::AppServiceConnection> connection_;
    Platform::AppServiceEventToken token_ = 0;
};

} // namespace Simulators::DesktopComponent
