// Lumira's display service's generic pipe: the service "NKVLService" takes
// control 150, and the pipe answers every generic request: the application's
// state, texts, WMI brightness, the profile tool (recorded, never run),
// machine registry texts and data (written only under Vistrel's own key),
// command texts, wide gamut and the text query. Only processes of this user are served.
#pragma once

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <atomic>
#include <cstdint>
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

    // One request record in, its answer's status out (the record is changed in place).
    GenericRequest Handle(std::vector<std::uint8_t>& record);

private:
    void Serve();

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
};

} // namespace Simulators::DisplayService
