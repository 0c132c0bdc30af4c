// Lumira's display service driving Vistrel: commands on Vistrel's pipe (their
// codes and fields are Vistrel's own, in VistrelPipeRecord.h), and a watcher
// the daemon runs that asks for Vistrel's displays once the pipe appears and
// logs the answer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

// Big enough for 60 text slots (names and presets of 30 applications); its
// answer fits Vistrel's 15 360-byte buffer.
inline constexpr std::size_t VistrelRecordSize = 12016;

// A cleared record with its size and code.
std::vector<std::uint8_t> VistrelCommand(std::uint32_t code, std::size_t size = VistrelRecordSize);

// One round trip, answered in place; false when no trusted server answered.
bool SendVistrelCommand(std::vector<std::uint8_t>& record);

// The "n - name" texts of a reply to 18 or 19.
std::vector<std::string> DisplayLines(const std::vector<std::uint8_t>& reply);

// One command with its fields by offset, as the service lays them out, and
// its texts by slot, sent and read back in place.
class VistrelRequest {
public:
    explicit VistrelRequest(std::uint32_t code, std::size_t size = VistrelRecordSize);

    VistrelRequest& Set(std::size_t offset, std::uint32_t value);
    VistrelRequest& Set64(std::size_t offset, std::uint64_t value);
    // UTF-8 in, UTF-16 in the slot, cut to the slot.
    VistrelRequest& SetText(std::size_t slot, std::string_view text);
    bool Send();

    std::uint32_t Status() const { return Field(8); }
    std::uint32_t Field(std::size_t offset) const;
    std::string Text(std::size_t slot) const;
    // `count` slots from `first`, each as text.
    std::vector<std::string> Texts(std::size_t first, std::size_t count) const;
    std::vector<std::uint8_t>& Record() { return record_; }

private:
    std::vector<std::uint8_t> record_;
};

class VistrelPipeWatcher {
public:
    ~VistrelPipeWatcher();
    // Polls for the pipe every half second on a thread of its own; once
    // Vistrel handles command 19 there, each display line goes to `log`.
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
