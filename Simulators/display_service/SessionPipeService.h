// The display service's session helper: 512-byte pipe messages on the
// session pipe of this session (each request kept; codes 1 to 31 answered
// with status 1, hit tests with HTCLIENT, key states with 1; others with 0),
// and its helper window of class "TarvoHelperWindowClass_NKVL", on or off,
// which other processes of the root find. Only processes of this user are
// served.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

class SessionPipeService {
public:
    ~SessionPipeService();
    bool Start();
    void Stop();

    // Made and destroyed on the calling thread, which must pump its messages
    // if anyone sends it any.
    void SetHelperWindow(bool on);

    // The records received, as they came.
    std::vector<std::vector<std::uint8_t>> Requests() const;

    // One request record in, answered in place.
    static void Answer(std::span<std::uint8_t> record);

private:
    void Serve();

    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> requests_;
    HWND helper_ = nullptr;
};

} // namespace Simulators::DisplayService
