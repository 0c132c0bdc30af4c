// The display service's scaler-input helper: raw 144-byte records on the
// scaler pipe of this session, whose rectangles it keeps and answers with
// status 1. Only processes of this user are served.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

class ScalerPipeService {
public:
    ~ScalerPipeService();
    bool Start();
    void Stop();

    // The rectangles of each request, in order.
    std::vector<std::vector<RECT>> Requests() const;

private:
    void Serve();

    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<RECT>> requests_;
};

} // namespace Simulators::DisplayService
