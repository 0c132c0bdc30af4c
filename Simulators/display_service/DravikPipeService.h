// Lumira's display service as the display-service driver reaches it: the
// service "LumiraService" takes controls 200 to 202, and its three Dravik
// pipes serve the machine's "NRV" monitors, numbered from 1 in machine order.
// The Message pipe answers "EnumDisplays" with their count and "OK" to "Lock",
// "GPIO12_0" and "Close"; the Write pipe passes its payload to that monitor's
// DDC/CI bus, and the Read pipe answers the bytes the monitor replies. A
// request the service cannot carry out is closed unanswered.
// The controls and the pipe traffic are logged in the order they came.
#pragma once

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

struct DravikKnobs {
    std::optional<std::string> enumDisplaysReply; // in place of the count
    bool dropReads = false;                       // Read requests closed unanswered
};

class DravikPipeService {
public:
    DravikPipeService();
    ~DravikPipeService();
    DravikPipeService(const DravikPipeService&) = delete;
    DravikPipeService& operator=(const DravikPipeService&) = delete;

    // Registers the service and serves each pipe on a thread of its own.
    bool Start();
    void Stop();

    void SetKnobs(DravikKnobs knobs);
    void SetLogSink(std::function<void(const std::string&)> sink);

    // "control 200", "message Lock", "write 1 51 82 01 DF 3F", "read 1 28", oldest first.
    std::vector<std::string> Traffic();

    // One request in; the answer, or nullopt when it is closed unanswered.
    std::optional<std::vector<std::uint8_t>> HandleMessage(std::span<const std::uint8_t> request);
    std::optional<std::vector<std::uint8_t>> HandleWrite(std::span<const std::uint8_t> request);
    std::optional<std::vector<std::uint8_t>> HandleRead(std::span<const std::uint8_t> request);

private:
    using Handler = std::optional<std::vector<std::uint8_t>> (DravikPipeService::*)(std::span<const std::uint8_t>);
    void Serve(Platform::NamedPipeServer& server, Handler handler);
    // Takes the controls the manager logged since the last look, then the line.
    void Log(const std::string& line);

    std::unique_ptr<Platform::ServiceRegistration> registration_;
    std::vector<std::unique_ptr<Platform::NamedPipeServer>> servers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    DravikKnobs knobs_;
    std::vector<std::string> traffic_;
    std::size_t controlsSeen_ = 0;
    std::function<void(const std::string&)> sink_;
};

} // namespace Simulators::DisplayService
