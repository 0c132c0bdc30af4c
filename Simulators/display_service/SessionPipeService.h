// The display service's session helper: 512-byte pipe messages on the
// session pipe of this session (each request kept; the window operations 1
// to 4 carried out on the virtual desktop's windows, status 1 when done and 0
// when the window is not there or a value is out of range; codes 5 to 31
// answered with status 1, hit tests with HTCLIENT, key states with 1; the all-in-one
// requests 1001 to 1007 by the knobs below; others with 0),
// and its helper window of class "TarvoHelperWindowClass_NKVL", on or off,
// which other processes of the root find. Only processes of this user are
// served.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::DisplayService {

// How the all-in-one requests (1001 to 1007) are answered.
struct SessionKnobs {
    // 1001 sub 3: orientation bits (bit n: n times 90 degrees) and the value at +20.
    std::uint32_t orientationBits = 0;
    std::uint32_t orientationValue = 0;
    // Every one of them answered with status 0 instead of 1.
    bool refuse = false;
};

// The windows the service was told to notify (0 when none or withdrawn).
struct NotifyWindows {
    std::uint64_t autoPivotWindow = 0;
    std::uint32_t autoPivotMessage = 0;
    std::uint64_t uacPromptWindow = 0;
    std::uint32_t uacPromptMessage = 0;
};

class SessionPipeService {
public:
    ~SessionPipeService();
    bool Start();
    void Stop();

    // Made and destroyed on the calling thread, which must pump its messages
    // if anyone sends it any.
    void SetHelperWindow(bool on);

    // Each window operation carried out (1 to 4) as one line, e.g.
    // "session SetWindowPos of 0x60000018 answered 1 (now {1275, 0, 1927, 1167})".
    void SetLogSink(std::function<void(const std::string&)> sink);

    // The records received, as they came.
    std::vector<std::vector<std::uint8_t>> Requests() const;

    void SetKnobs(const SessionKnobs& knobs);
    NotifyWindows Windows() const;
    // Posts the automatic-rotation notice with the angle to the window told
    // by 1001 sub 1 (a window of this process); false when none was told.
    bool PostAutoPivot(std::int32_t angle) const;
    bool PostUacPrompt() const;

    // One request record in, answered in place; the notify requests change `windows`.
    static void Answer(std::span<std::uint8_t> record, const SessionKnobs& knobs, NotifyWindows& windows);
    static void Answer(std::span<std::uint8_t> record);
    // The log line of an answered record: empty for all but the window operations.
    static std::string WindowOperationLine(std::span<const std::uint8_t> record);

private:
    void Serve();

    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::function<void(const std::string&)> log_;
    SessionKnobs knobs_;
    NotifyWindows windows_;
    HWND helper_ = nullptr;
};

} // namespace Simulators::DisplayService
