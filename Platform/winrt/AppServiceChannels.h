// The two carriers of app-service frames: a socket of the pipes layer with a
// reader thread, and a direct in-process link for tests.
#pragma once

#include "Platform/pipes/PipeConnection.h"
#include "Platform/winrt/AppServiceCore.h"

#include <memory>
#include <optional>

namespace Platform::Detail {

// Frames larger than this end the connection.
inline constexpr std::size_t kAppServiceFrameCap = 1 << 20;

[[nodiscard]] bool WriteFrame(PipeConnection& pipe, const nlohmann::json& frame);
// One whole frame; nullopt when the pipe failed, timed out, or sent no JSON object.
[[nodiscard]] std::optional<nlohmann::json> ReadFrame(PipeConnection& pipe, Milliseconds timeout);

// Reads frames into `core` once started.
std::unique_ptr<AppServiceChannel> MakeSocketChannel(std::unique_ptr<PipeConnection> pipe,
                                                     std::weak_ptr<AppServiceCore> core);
std::unique_ptr<AppServiceChannel> MakeInProcessChannel(std::weak_ptr<AppServiceCore> peer);

} // namespace Platform::Detail
