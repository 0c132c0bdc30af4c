// Lumira's display service as far as Vistrel's start and exit need it: the
// service "NKVLService" takes control 150, and its generic pipe answers
// request 14 (the application's state, logged) and request 12 (a machine
// registry text, written only under Vistrel's own key). Only processes of
// this user are served.
#pragma once

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

inline constexpr std::string_view VistrelMachineKey = "Software\\Lumira\\Norvik Vistrel";

struct GenericRequest {
    std::uint32_t code = 0;
    std::uint32_t state = 0;   // request 14
    std::string key;           // request 12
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
};

} // namespace Simulators::DisplayService
