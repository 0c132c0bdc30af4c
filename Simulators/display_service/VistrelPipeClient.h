// Lumira's display service driving Vistrel: commands on Vistrel's pipe, and a
// watcher the daemon runs that asks for Vistrel's displays once the pipe
// appears and logs the answer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

// Big enough for 40 text slots; its frame fits Vistrel's 15 360-byte buffer.
inline constexpr std::size_t VistrelRecordSize = 8016;

// A cleared record with its size and code.
std::vector<std::uint8_t> VistrelCommand(std::uint32_t code, std::size_t size = VistrelRecordSize);

// One round trip, answered in place; false when no trusted server answered.
bool SendVistrelCommand(std::vector<std::uint8_t>& record);

// The "n - name" texts of a reply to 18 or 19.
std::vector<std::string> DisplayLines(const std::vector<std::uint8_t>& reply);

class VistrelPipeWatcher {
public:
    ~VistrelPipeWatcher();
    // Polls for the pipe every half second on a thread of its own; once it is
    // there, command 19 is sent and each display line goes to `log`.
    void Start(std::function<void(const std::string&)> log);
    void Stop();

private:
    void Watch();

    std::function<void(const std::string&)> log_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

} // namespace Simulators::DisplayService
