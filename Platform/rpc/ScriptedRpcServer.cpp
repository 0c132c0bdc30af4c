/*
 * Answers opens and commands from tables that a test fills, and keeps a log of the calls in
 * arrival order. One mutex guards the tables and the log. A command is logged and its script
 * copied under that mutex, but the script is played after the lock is released, so a command that
 * blocks or sleeps holds up no other call.
 */
#include "Platform/rpc/ScriptedRpcServer.h"

namespace Platform::Rpc {

CommandScript CommandScript::Reply(std::string reply)
{
    CommandScript script;
    script.reply = std::move(reply);
    return script;
}

CommandScript CommandScript::Status(std::int32_t status)
{
    CommandScript script;
    script.status = status;
    return script;
}

// Changes this script in place and returns it for chaining. A chain that starts from the temporary
// made by Reply or Status has to be copied or passed on within the same expression.
CommandScript& CommandScript::WithProgress(std::vector<std::string> texts)
{
    progress = std::move(texts);
    return *this;
}

CommandScript& CommandScript::WithDelay(Milliseconds duration)
{
    delay = duration;
    return *this;
}

CommandScript& CommandScript::WhileRunning(std::function<void()> action)
{
    whileRunning = std::move(action);
    return *this;
}

void ScriptedRpcServer::ScriptOpen(const std::string& endpoint, OpenScript script)
{
    std::lock_guard lock(mutex_);
    opens_[endpoint] = std::move(script);
}

// Scripting the same key again replaces the earlier script. An empty request string is a key of
// its own, distinct from nullopt.
void ScriptedRpcServer::ScriptCommand(const std::string& endpoint, const std::string& module, std::uint32_t command,
                                      std::optional<std::string> request, CommandScript script)
{
    std::lock_guard lock(mutex_);
    commands_[Key{endpoint, module, command, std::move(request)}] = std::move(script);
}

void ScriptedRpcServer::SetUnscriptedCommand(CommandScript script)
{
    std::lock_guard lock(mutex_);
    unscripted_ = std::move(script);
}

std::vector<RecordedCall> ScriptedRpcServer::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> ScriptedRpcServer::Executes() const
{
    std::vector<RecordedCall> out;
    // Calls() returns a copy, so moving entries out of it leaves the log itself intact.
    for (auto& call : Calls()) {
        if (call.kind == RecordedCall::Kind::Execute)
            out.push_back(std::move(call));
    }
    return out;
}

OpenReply ScriptedRpcServer::Open(const std::string& endpoint, const std::string& clientId)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({RecordedCall::Kind::Open, endpoint, clientId, {}, 0, {}});
    auto it = opens_.find(endpoint);
    if (it == opens_.end())
        return {};
    return {it->second.status, it->second.serverInfo};
}

CommandReply ScriptedRpcServer::Execute(const CommandCall& call, const ProgressSink& progress)
{
    CommandScript script;
    {
        std::lock_guard lock(mutex_);
        // Logged before the script plays, so a test can already see a command that is still
        // blocked in whileRunning.
        calls_.push_back({RecordedCall::Kind::Execute, call.endpoint, call.clientId, call.module, call.command,
                          call.request});
        // With scripts for request "a" and for nullopt, a call with "a" gets the first and a call
        // with "b" the second; with neither, unscripted_ answers.
        auto exact = commands_.find(Key{call.endpoint, call.module, call.command, call.request});
        if (exact != commands_.end()) {
            script = exact->second;
        } else {
            auto any = commands_.find(Key{call.endpoint, call.module, call.command, std::nullopt});
            script = any != commands_.end() ? any->second : unscripted_;
        }
    }
    if (progress) {
        for (const auto& text : script.progress)
            progress(text);
    }
    // Called without the lock, so the action may itself use this server, for example to read
    // Calls().
    if (script.whileRunning)
        script.whileRunning();
    if (script.delay.count() > 0)
        GetClock().SleepFor(script.delay);
    // A reply text scripted together with a non-zero status is dropped, which keeps the rule that
    // a reply has meaning only at status 0.
    return {script.status, script.status == 0 ? script.reply : std::string()};
}

void ScriptedRpcServer::Close(const std::string& endpoint, const std::string& clientId)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({RecordedCall::Kind::Close, endpoint, clientId, {}, 0, {}});
}

} // namespace Platform::Rpc
