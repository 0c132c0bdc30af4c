// A scripted in-process server for tests: answers per (endpoint, module, command,
// request) and records every call. Install it with InstallInProcessServer().
//
//   auto server = std::make_shared<ScriptedRpcServer>();
//   server->ScriptOpen("NorvikSysInfoRpcEndpoint", {0, R"({"Version":"2.1.0.5"})"});
//   server->ScriptCommand("NorvikSysInfoRpcEndpoint", "WMIService", 2, std::nullopt,
//                         CommandScript::Reply(R"({"result":1})").WithProgress({"a", "b"}));
//   Platform::Rpc::InstallInProcessServer(server);
//
// A command script with a request matches only that exact request text; one with
// nullopt matches any request and is used when no exact one fits. Unscripted
// opens answer status 0 with no server information; unscripted commands answer
// UnscriptedCommand() (status 0x20000001, "function is not supported", by default).
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/rpc/RpcTransport.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Platform::Rpc {

struct OpenScript {
    std::int32_t status = 0;
    std::string serverInfo;
};

struct CommandScript {
    std::int32_t status = 0;
    std::string reply;
    std::vector<std::string> progress; // sent in order before the reply
    Milliseconds delay{0};             // slept on the clock after the progress texts
    // Runs inside the command after the progress texts (for example to block
    // until the test lets the command end).
    std::function<void()> whileRunning;

    static CommandScript Reply(std::string reply);
    static CommandScript Status(std::int32_t status);
    CommandScript& WithProgress(std::vector<std::string> texts);
    CommandScript& WithDelay(Milliseconds duration);
    CommandScript& WhileRunning(std::function<void()> action);
};

struct RecordedCall {
    enum class Kind { Open, Execute, Close };
    Kind kind = Kind::Open;
    std::string endpoint;
    std::string clientId;
    std::string module;       // Execute only
    std::uint32_t command = 0; // Execute only
    std::string request;      // Execute only
};

class ScriptedRpcServer final : public RpcServer {
public:
    void ScriptOpen(const std::string& endpoint, OpenScript script);
    void ScriptCommand(const std::string& endpoint, const std::string& module, std::uint32_t command,
                       std::optional<std::string> request, CommandScript script);
    void SetUnscriptedCommand(CommandScript script);

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> Executes() const;

    OpenReply Open(const std::string& endpoint, const std::string& clientId) override;
    CommandReply Execute(const CommandCall& call, const ProgressSink& progress) override;
    void Close(const std::string& endpoint, const std::string& clientId) override;

private:
    using Key = std::tuple<std::string, std::string, std::uint32_t, std::optional<std::string>>;

    mutable std::mutex mutex_;
    std::map<std::string, OpenScript> opens_;
    std::map<Key, CommandScript> commands_;
    CommandScript unscripted_ = CommandScript::Status(0x20000001);
    std::vector<RecordedCall> calls_;
};

} // namespace Platform::Rpc
