/*
 * Plays the display service over three message pipes, each served by its own thread, and turns
 * pipe requests into DDC/CI traffic on the current machine's monitors. Start registers the
 * service, creates the pipes and then the threads; each thread runs Serve, which reads one request
 * per connection, passes it to the pipe's handler and writes back the answer, if there is one. The
 * handlers log before they act, so refused requests show up in the traffic too. One mutex guards
 * the knobs, the log sink and the traffic, and it is not held during bus access or while the sink
 * runs.
 */
#include "Simulators/display_service/DravikPipeService.h"

#include "Vistrel/display/display_service/DravikPipes.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/Text.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Simulators::DisplayService {

namespace {

namespace Dravik = Lumira::Dravik;

constexpr std::size_t kLargestRequest = Dravik::HeaderSize + Dravik::MaxPayload;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string Hex(std::span<const std::uint8_t> bytes)
{
    // Each byte adds a leading space, so the result can follow the display number directly:
    // display 1 with bytes 51 82 logs as "write 1 51 82". Four chars hold the space, two digits
    // and the terminating null.
    std::string text;
    for (std::uint8_t b : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02X", b);
        text += digits;
    }
    return text;
}

// Display `number` of the service: the machine's attached "NRV" monitors, from 1.
std::optional<Platform::DdcTarget> ServiceDisplay(std::uint32_t number)
{
    const auto machine = Platform::CurrentMachine();
    std::uint32_t seen = 0;
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            for (std::size_t i = 0; i < output.monitors.size(); ++i) {
                const auto& monitor = output.monitors[i];
                if (monitor.attached && Platform::EqualsIgnoreCase(monitor.pnpId, "NRV") && ++seen == number) {
                    return Platform::DdcTarget{output.deviceName, i};
                }
            }
        }
    }
    return std::nullopt;
}

std::uint32_t ServiceDisplayCount()
{
    std::uint32_t count = 0;
    // Asks for 1, 2, 3 and so on until one is absent, so the count follows the same rule as the
    // numbering.
    while (ServiceDisplay(count + 1)) {
        ++count;
    }
    return count;
}

} // namespace

DravikPipeService::DravikPipeService() = default;

DravikPipeService::~DravikPipeService() { Stop(); }

void DravikPipeService::SetKnobs(DravikKnobs knobs)
{
    std::lock_guard lock(mutex_);
    knobs_ = std::move(knobs);
}

void DravikPipeService::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

bool DravikPipeService::Start()
{
    registration_ = Platform::ServiceRegistration::Register(
        Dravik::ServiceName, {Dravik::WriteControl, Dravik::ReadControl, Dravik::MessageControl});
    {
        std::lock_guard lock(mutex_);
        // Controls logged before this start are skipped, so the traffic begins with the ones that
        // arrive from now on.
        controlsSeen_ = Platform::ServiceControlLog(Dravik::ServiceName).size();
    }
    const std::pair<std::string_view, Handler> pipes[] = {{Dravik::MessagePipe, &DravikPipeService::HandleMessage},
                                                          {Dravik::WritePipe, &DravikPipeService::HandleWrite},
                                                          {Dravik::ReadPipe, &DravikPipeService::HandleRead}};
    for (const auto& [name, handler] : pipes) {
        auto server = Platform::NamedPipeServer::Create(name, Platform::PipeMode::Message);
        if (!registration_ || !server) {
            // Undoes the registration and the pipes created so far; no thread runs yet.
            Stop();
            return false;
        }
        servers_.push_back(std::move(server));
    }
    // Threads start only after the last pipe is stored, because they index servers_ while running
    // and a growing vector would move its elements under them.
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        threads_.emplace_back([this, i, handler = pipes[i].second] { Serve(*servers_[i], handler); });
    }
    return true;
}

// Stopping the servers ends the endless Accept in each thread, which lets the joins return. The
// servers are destroyed only after that, as the threads hold references to them. With nothing
// started, or on a second call, the loops find nothing to do.
void DravikPipeService::Stop()
{
    for (auto& server : servers_) {
        server->Stop();
    }
    for (auto& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    servers_.clear();
    registration_.reset();
}

void DravikPipeService::Serve(Platform::NamedPipeServer& server, Handler handler)
{
    while (auto connection = server.Accept(Platform::kPipeWaitForever)) {
        // A client that breaks its exchange costs its own connection, never the service.
        try {
            // One byte more than the largest request, so that an overlong message does not look
            // like one of exactly the full size.
            std::vector<std::uint8_t> request(kLargestRequest + 1, 0);
            std::size_t read = 0;
            if (!connection->Read(request, read) || read == 0) {
                // Leaving the iteration releases the connection, which is how a request ends
                // unanswered.
                continue;
            }
            request.resize(read);
            if (auto answer = (this->*handler)(request)) {
                // A client that went away takes its answer with it.
                static_cast<void>(connection->Write(*answer));
            }
        } catch (...) {
            Platform::LogCaughtException("Display service: a pipe client");
        }
    }
}

void DravikPipeService::Log(const std::string& line)
{
    // Controls reach the service manager, not a pipe, so they are collected here and placed ahead
    // of the request that follows them. A control therefore enters the traffic with the next
    // logged request.
    const auto controls = Platform::ServiceControlLog(Dravik::ServiceName);
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = controlsSeen_; i < controls.size(); ++i) {
            lines.push_back("control " + std::to_string(controls[i]));
        }
        // Another pipe's thread may have logged from a newer snapshot. With 5 controls seen and
        // only 3 in this snapshot, the loop adds nothing and the maximum keeps the mark at 5, so
        // none is logged twice.
        controlsSeen_ = std::max(controlsSeen_, controls.size());
        lines.push_back(line);
        traffic_.insert(traffic_.end(), lines.begin(), lines.end());
        sink = sink_;
    }
    // Called on a copy with the mutex released, so a sink may call Traffic or SetLogSink without
    // deadlocking.
    if (sink) {
        for (const auto& each : lines) {
            sink(each);
        }
    }
}

std::vector<std::string> DravikPipeService::Traffic()
{
    std::lock_guard lock(mutex_);
    return traffic_;
}

std::optional<std::vector<std::uint8_t>> DravikPipeService::HandleMessage(std::span<const std::uint8_t> request)
{
    std::string text(request.begin(), request.end());
    // Cuts at the first null, so "Lock" matches with or without trailing nulls.
    text.resize(strnlen(text.c_str(), text.size()));
    std::optional<std::string> enumReply;
    {
        // The lock ends with this block because Log takes the same mutex, which is not recursive.
        std::lock_guard lock(mutex_);
        enumReply = knobs_.enumDisplaysReply;
    }
    const bool known = text == "EnumDisplays" || text == "Lock" || text == "GPIO12_0" || text == "Close";
    // Unknown text is logged only by its length, counted over the whole request with any nulls, so
    // arbitrary bytes stay out of the log.
    Log("message " + (known ? text : "(unknown, " + std::to_string(request.size()) + " bytes)"));
    if (text == "EnumDisplays") {
        return Bytes(enumReply.value_or(std::to_string(ServiceDisplayCount())));
    }
    if (!known) {
        return std::nullopt;
    }
    return Bytes("OK");
}

std::optional<std::vector<std::uint8_t>> DravikPipeService::HandleWrite(std::span<const std::uint8_t> request)
{
    const auto write = Dravik::DecodeWrite(request);
    if (!write) {
        Log("write (malformed, " + std::to_string(request.size()) + " bytes)");
        return std::nullopt;
    }
    Log("write " + std::to_string(write->display) + Hex(write->payload));
    const auto target = ServiceDisplay(write->display);
    // "OK" means the monitor's bus took the payload; a missing display or a failed write closes
    // the request unanswered.
    if (!target || !Platform::DdcCiWrite(*target, Platform::kDdcWriteAddress, write->payload)) {
        return std::nullopt;
    }
    return Bytes("OK");
}

std::optional<std::vector<std::uint8_t>> DravikPipeService::HandleRead(std::span<const std::uint8_t> request)
{
    const auto read = Dravik::DecodeRead(request);
    if (!read) {
        Log("read (malformed, " + std::to_string(request.size()) + " bytes)");
        return std::nullopt;
    }
    Log("read " + std::to_string(read->display) + " " + std::to_string(read->wanted));
    bool drop = false;
    {
        std::lock_guard lock(mutex_);
        drop = knobs_.dropReads;
    }
    const auto target = ServiceDisplay(read->display);
    // The buffer's size tells the bus how many bytes to read, so the answer is exactly as long as
    // the client asked for.
    std::vector<std::uint8_t> reply(read->wanted, 0);
    // The knob is checked first, so a dropped read never reaches the monitor, though it is already
    // in the log.
    if (drop || !target || !Platform::DdcCiRead(*target, Platform::kDdcReadAddress, reply)) {
        return std::nullopt;
    }
    return reply;
}

} // namespace Simulators::DisplayService
