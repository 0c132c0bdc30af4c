// The simulated display service's own control socket: `norvik-display-service-sim
// send <command> [values]` hands one command of Vistrel's pipe to the running
// daemon, which sends it to Vistrel, logs the answer and hands it back. The
// values fill the command's 32-bit fields from offset 12 on, in order. The
// socket lives under the state root and serves this user only. The request is
// outside input: one line of decimal numbers, read by ParseSendRequest only.
#pragma once

#include "Platform/pipes/NamedPipeServer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

// The fields from offset 12 that a request may fill.
inline constexpr std::size_t MaxSendValues = 8;
// A request longer than this is refused unread.
inline constexpr std::size_t MaxSendText = 128;

struct SendRequest {
    std::uint32_t command = 0;
    std::vector<std::uint32_t> values;

    friend bool operator==(const SendRequest&, const SendRequest&) = default;
};

// Numbers of 1 to 10 decimal digits, each within 32 bits, one space apart:
// the command, then at most MaxSendValues values. None for anything else.
std::optional<SendRequest> ParseSendRequest(std::string_view text);
std::string FormatSendRequest(const SendRequest& request);

std::filesystem::path SendSocketPath();

// The daemon's side: one request per connection, answered with one line.
class SendCommandServer {
public:
    ~SendCommandServer();

    bool Start(std::function<void(const std::string&)> log);
    void Stop();

    // Sends the request to Vistrel and words its answer.
    static std::string Carry(const SendRequest& request);

private:
    void Serve();

    std::function<void(const std::string&)> log_;
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
};

// The command line's side: 0 when Vistrel answered, 1 when not, 2 for a usage error.
int RunSendClient(const std::vector<std::string>& arguments);

} // namespace Simulators::DisplayService
