/*
 * Holds both ends of a one-line request: RunSendClient checks the arguments, writes them as one
 * text message and prints the reply, while the daemon's Serve parses that message again and passes
 * it to Carry. Carry puts the numbers into a Vistrel record, sends it and words the outcome as one
 * line, which is logged and returned. The client derives its exit code from that wording, so the
 * two must change together. Connections are handled one after another on the server's thread.
 */
#include "Simulators/display_service/SendCommand.h"

#include "Simulators/display_service/VistrelPipeClient.h"

#include "Vistrel/plugins/service/VistrelPipeRecord.h"

#include "Platform/core/StateRoot.h"
#include "Platform/pipes/NamedPipeClient.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <iostream>
#include <limits>

namespace Simulators::DisplayService {

namespace {

constexpr std::size_t FirstField = 12;
// The fields an answer line shows.
constexpr std::size_t ShownFields = 4;
constexpr Platform::Milliseconds ClientTimeout{20000};

std::optional<std::uint32_t> ParseNumber(std::string_view token)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; 4294967296 passes
    // here and is turned down by the range check below.
    if (token.empty() || token.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<SendRequest> ParseSendRequest(std::string_view text)
{
    if (text.empty() || text.size() > MaxSendText) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        // A doubled, leading or trailing space yields an empty token, which ParseNumber rejects.
        const auto number = ParseNumber(text.substr(start, space == std::string_view::npos ? space : space - start));
        // The list also holds the command: with nine numbers in it, the command and eight values,
        // a tenth is refused.
        if (!number || numbers.size() > MaxSendValues) {
            return std::nullopt;
        }
        numbers.push_back(*number);
        if (space == std::string_view::npos) {
            break;
        }
        start = space + 1;
    }
    SendRequest request;
    request.command = numbers.front();
    request.values.assign(numbers.begin() + 1, numbers.end());
    return request;
}

std::string FormatSendRequest(const SendRequest& request)
{
    std::string text = std::to_string(request.command);
    for (std::uint32_t value : request.values) {
        text += " " + std::to_string(value);
    }
    return text;
}

std::filesystem::path SendSocketPath() { return Platform::StateRoot() / "display_service" / "send"; }

SendCommandServer::~SendCommandServer() { Stop(); }

bool SendCommandServer::Start(std::function<void(const std::string&)> log)
{
    // Set before the thread starts, since Serve reads log_ without a lock.
    log_ = std::move(log);
    server_ = Platform::NamedPipeServer::CreateAtPath(SendSocketPath(), Platform::PipeMode::Message);
    if (!server_) {
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void SendCommandServer::Stop()
{
    if (server_) {
        server_->Stop();
    }
    // Serve uses server_ until it returns, so the join comes before the reset.
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

std::string SendCommandServer::Carry(const SendRequest& request)
{
    VistrelRequest sent(request.command);
    for (std::size_t i = 0; i < request.values.size(); ++i) {
        // Fields are four bytes apart: the first value goes to offset 12 and the eighth to offset
        // 40.
        sent.Set(FirstField + 4 * i, request.values[i]);
    }
    const std::string name = "send " + FormatSendRequest(request);
    if (!sent.Send()) {
        return name + ": Vistrel did not answer";
    }
    std::string line = name + ": Vistrel answered with status " + std::to_string(sent.Status()) + ", fields";
    for (std::size_t i = 0; i < ShownFields; ++i) {
        line += " " + std::to_string(sent.Field(FirstField + 4 * i));
    }
    if (request.command == Lumira::VistrelPipe::ListDisplays || request.command == Lumira::VistrelPipe::ListScreens) {
        for (const std::string& display : DisplayLines(sent.Record())) {
            line += "; " + display;
        }
    }
    return line;
}

void SendCommandServer::Serve()
{
    while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
        std::array<std::uint8_t, MaxSendText> buffer{};
        std::size_t read = 0;
        // The timeout keeps a silent client from holding up the ones behind it for more than 20
        // seconds.
        if (!connection->Read(buffer, read, ClientTimeout)) {
            continue; // a request too long or never sent gets nothing
        }
        const std::string_view text(reinterpret_cast<const char*>(buffer.data()), read);
        const auto request = ParseSendRequest(text);
        const std::string answer = request ? Carry(*request) : std::string("refused: not a command and values");
        if (log_) {
            log_(answer);
        }
        static_cast<void>(connection->Write(answer)); // a client that left takes nothing
    }
}

int RunSendClient(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const auto& argument : arguments) {
        text += (text.empty() ? "" : " ") + argument;
    }
    // Parsing before connecting lets a usage error return 2 even when no daemon runs.
    const auto request = ParseSendRequest(text);
    if (!request) {
        std::cerr << "usage: norvik-display-service-sim send <command> [up to " << MaxSendValues
                  << " values], decimal numbers" << std::endl;
        return 2;
    }
    auto connection = Platform::ConnectSocketPath(SendSocketPath(), Platform::PipeMode::Message, ClientTimeout);
    // The peer must run as this user before the request is written to it.
    if (!connection || connection->Peer().uid != static_cast<std::uint32_t>(::geteuid())) {
        std::cerr << "norvik-display-service-sim: no display service of this user runs under "
                  << Platform::StateRoot().string() << std::endl;
        return 1;
    }
    std::array<std::uint8_t, 4096> reply{};
    std::size_t read = 0;
    // The longest request is nine numbers of ten digits and eight spaces, 98 bytes, so it fits the
    // daemon's 128-byte buffer.
    if (!connection->Write(FormatSendRequest(*request)) || !connection->Read(reply, read, ClientTimeout)) {
        std::cerr << "norvik-display-service-sim: the display service gave no answer" << std::endl;
        return 1;
    }
    const std::string answer(reinterpret_cast<const char*>(reply.data()), read);
    std::cout << answer << std::endl;
    // Neither the refusal nor "Vistrel did not answer" contains this phrase, so both return 1; any
    // status Vistrel gave, 0 included, returns 0.
    return answer.find("Vistrel answered") != std::string::npos ? 0 : 1;
}

} // namespace Simulators::DisplayService
