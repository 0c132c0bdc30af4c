// Lumira's display service's generic pipe: the service "NKVLService" takes
// control 150, and the pipe answers every generic request: the application's
// state, texts, WMI brightness, the profile tool (recorded, never run),
// machine registry texts and data (written only under Vistrel's own key),
// command texts, wide gamut and the text query. Only processes of this user are served.
// A profile-tool install ("/i..." switches) is a calibration: its marker
// "calcomplete.done" appears in the shared data folder after a delay (the
// knob: a number of milliseconds on the process's clock, or never).
#pragma once

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"

#include "Platform/core/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

inline constexpr std::string_view VistrelMachineKey = "Software\\Lumira\\Norvik Vistrel";

// BadChecksum: answers whose checksum is off; Busy: requests read, never
// answered; ProtectionMissing: answers scrambled but left unprotected, as a
// service without its protection library would send them.
enum class AnswerKnob { Normal, BadChecksum, Busy, ProtectionMissing };

struct WmiBrightness {
    bool supported = true;
    std::uint32_t brightness = 50;
    std::vector<std::uint32_t> levels = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
};

// The answer to the text query (17): its text and status.
struct TextAnswer {
    std::string text;
    std::uint32_t status = 1;
};

struct GenericRequest {
    std::uint32_t code = 0;
    std::uint32_t state = 0;   // the u32 at +16 of 9, 14 and 16
    std::string key;           // 3, 10, 12, 13; 15's text is its value
    std::string name;
    std::string value;
    std::uint32_t answer = 0;  // the status sent back
};

class GenericPipeService {
public:
    GenericPipeService();
    ~GenericPipeService();
    GenericPipeService(const GenericPipeService&) = delete;
    GenericPipeService& operator=(const GenericPipeService&) = delete;

    // Registers the service and serves the pipe on a thread of its own.
    bool Start();
    void Stop();

    std::vector<GenericRequest> Requests() const;
    void SetLogSink(std::function<void(const std::string&)> sink);
    void SetAnswerKnob(AnswerKnob knob);
    void SetWmiBrightness(WmiBrightness wmi);
    void SetTextAnswer(TextAnswer answer);
    // None: the tool never finishes its calibration.
    void SetCalibrationDelay(std::optional<Platform::Milliseconds> delay);
    static constexpr Platform::Milliseconds DefaultCalibrationDelay{1500};

    // One request record in, its answer's status out (the record is changed in place).
    GenericRequest Handle(std::vector<std::uint8_t>& record);

private:
    void Serve();
    void ScheduleCalibrationMarker();
    void RunMarkerTimer();
    void WriteCalibrationMarker();
    void Log(const std::string& line);

    std::unique_ptr<Platform::ServiceRegistration> registration_;
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<GenericRequest> requests_;
    std::function<void(const std::string&)> sink_;
    std::atomic<AnswerKnob> answerKnob_{AnswerKnob::Normal};
    std::mutex stateMutex_;
    WmiBrightness wmi_;
    bool wideGamut_ = false;
    TextAnswer textAnswer_;

    std::mutex markerMutex_;
    std::condition_variable markerChanged_;
    std::optional<Platform::Milliseconds> calibrationDelay_ = DefaultCalibrationDelay;
    std::optional<std::uint64_t> markerDue_;
    std::uint64_t markerGeneration_ = 0;
    bool markerStop_ = false;
    std::thread markerThread_;
};

} // namespace Simulators::DisplayService
