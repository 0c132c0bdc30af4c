// The intelligent-charging engine on the simulated machine: it serves the
// byte-mode pipe "ICS_Communicator". A client connects, writes one command
// (no terminator) and, for "-enable", reads until the engine closes:
//   "-enable"                     -> the configured reply ("NA", "N/A" or a JSON week), then close
//   "-disable", "-reset", "-sanity" -> logged, no reply
// Every connection's bytes are recorded, so tests see exactly what was sent.
//
// Knobs (EngineConfig): the reply in several pieces, each sent once the client
// has read the one before; no reply (close at once); slow (the reply after a
// delay on the process clock); silent (no reply until the client goes);
// wrong owner (the socket's folder is left writable by others, so a client
// that checks who could serve the name refuses it).
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Simulators::IcsEngine {

inline constexpr const char* kPipeName = "ICS_Communicator";

enum class ReplyMode { Normal, NoReply, Slow, Silent };

struct EngineConfig {
    // What "-enable" answers: "NA", "N/A", or the week as JSON text.
    std::string enableReply = "N/A";
    ReplyMode mode = ReplyMode::Normal;
    // Pieces the reply is cut into (1: whole).
    std::uint32_t chunks = 1;
    // How long a slow engine waits before it answers.
    Platform::Milliseconds delay{40000};
    bool wrongOwner = false;

    // <root>/ics_engine.json: {"enableReply": "N/A" | {week}, "mode": "normal" |
    // "noReply" | "slow" | "silent", "chunks": 3, "delayMs": 40000, "wrongOwner": false}.
    static std::optional<EngineConfig> FromJson(const nlohmann::json& json, std::string* error = nullptr);
    nlohmann::json ToJson() const;
};

// A week with the same two windows every day, as the engine proposes it.
std::string WeekReply(const std::string& firstWindow, const std::string& secondWindow);

// <StateRoot()>/ics_engine.json
std::filesystem::path EngineConfigPath();
// Writes the configuration a running daemon reads at its next connection.
bool SaveEngineConfig(const EngineConfig& config);

// One connection as the engine saw it.
struct EngineExchange {
    std::string received;  // every byte the client wrote
    std::string command;   // the command recognised, or empty
    std::string replied;   // what the engine wrote back
    std::uint32_t pieces = 0;
};

class IcsEngine {
public:
    IcsEngine();
    ~IcsEngine();
    IcsEngine(const IcsEngine&) = delete;
    IcsEngine& operator=(const IcsEngine&) = delete;

    // The configuration used from the next connection on. With a file given,
    // each connection reads it first (a file that is missing or damaged leaves
    // the configuration as it was).
    void SetConfig(EngineConfig config);
    void UseConfigFile(std::filesystem::path file);
    EngineConfig Config() const;

    // Serves the pipe on a thread of its own; false when it cannot.
    bool Start();
    void Stop();

    std::vector<EngineExchange> Exchanges() const;
    // Waits on the process clock until `count` connections have ended.
    bool WaitForExchanges(std::size_t count, Platform::Milliseconds timeout) const;
    void SetLogSink(std::function<void(const std::string&)> sink);

private:
    void Serve();
    void Handle(Platform::PipeConnection& connection, std::uint64_t order);
    void Log(const std::string& line);
    void Record(EngineExchange exchange, std::uint64_t order);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    EngineConfig config_;
    std::optional<std::filesystem::path> configFile_;
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    bool stopping_ = false;
    // By the order the connections were accepted: each is served on a thread
    // of its own, so a later one can end first.
    std::map<std::uint64_t, EngineExchange> exchanges_;
    std::atomic<std::uint64_t> accepted_{0}; // across restarts, so the order stays whole
    std::function<void(const std::string&)> sink_;
};

} // namespace Simulators::IcsEngine
