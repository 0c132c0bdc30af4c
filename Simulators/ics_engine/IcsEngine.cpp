/*
 * Serves a named pipe on which a client sends one short command and, for "-enable", gets a
 * configurable reply. Start() creates the pipe and runs Serve() on a thread, which accepts clients
 * and gives each a thread running Handle(). Handle() settles the configuration, reads the command,
 * answers as the mode says, closes the connection and records the exchange. The mutex guards the
 * configuration, the sink, the stop flag and the exchanges, while one condition variable wakes
 * both delayed answers and callers waiting for exchanges. Stop() must be able to end those waits
 * before it joins, so it never joins while holding the mutex.
 */
#include "Simulators/ics_engine/IcsEngine.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/pipes/PipeName.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <string_view>

namespace Simulators::IcsEngine {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 4> kCommands = {"-enable", "-disable", "-reset", "-sanity"};
// A client that writes more than any command is cut off here.
constexpr std::size_t kCommandCap = 64;

// FromJson() matches against these same names, so what ToJson() writes can be read back.
const char* ModeName(ReplyMode mode)
{
    switch (mode) {
    case ReplyMode::Normal: return "normal";
    case ReplyMode::NoReply: return "noReply";
    case ReplyMode::Slow: return "slow";
    case ReplyMode::Silent: return "silent";
    }
    return "normal";
}

// Tells whether more bytes could still complete a command. Empty input counts as a prefix, which
// lets the read loop start; "-en" does too, but "-enablex" does not, since substr stops at the
// command's end and the lengths then differ.
bool IsCommandPrefix(std::string_view bytes)
{
    for (auto command : kCommands) {
        if (command.substr(0, bytes.size()) == bytes) {
            return true;
        }
    }
    return false;
}

bool IsCommand(std::string_view bytes)
{
    for (auto command : kCommands) {
        if (command == bytes) {
            return true;
        }
    }
    return false;
}

// Cuts the reply into at most `chunks` pieces of equal size, the last one possibly shorter. The
// size is rounded up: 10 bytes in 3 chunks give 4, 4 and 2. Rounding can also yield fewer pieces
// than asked: 5 bytes in 4 chunks give 2, 2 and 1. An empty reply gives no pieces.
std::vector<std::string> Pieces(const std::string& reply, std::uint32_t chunks)
{
    std::vector<std::string> pieces;
    // At least 1, so an empty reply does not divide by zero.
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(chunks, reply.size()));
    const std::size_t size = (reply.size() + count - 1) / count;
    for (std::size_t at = 0; at < reply.size(); at += size) {
        pieces.push_back(reply.substr(at, size));
    }
    return pieces;
}

// Changes the folder that holds the socket, not the socket itself.
void SetFolderMode(const std::filesystem::path& socketPath, mode_t mode)
{
    chmod(socketPath.parent_path().c_str(), mode);
}

} // namespace

// Starts from the defaults, so a member that is absent gets its default and not the value of an
// earlier configuration. `error` may be null; it is written only on failure.
std::optional<EngineConfig> EngineConfig::FromJson(const Json& json, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::optional<EngineConfig> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (!json.is_object()) {
        return fail("the engine's configuration is no JSON object");
    }
    EngineConfig config;
    if (const Json* reply = Platform::JsonMember(json, "enableReply")) {
        if (auto text = Platform::JsonAs<std::string>(*reply)) {
            config.enableReply = std::move(*text);
        } else if (reply->is_object()) {
            // A week given as an object is kept as compact JSON text, the form in which it is
            // sent.
            config.enableReply = reply->dump();
        } else {
            return fail("\"enableReply\" is neither text nor a week");
        }
    }
    if (const Json* mode = Platform::JsonMember(json, "mode")) {
        // A mode that is not text becomes the empty name, which matches no candidate and is
        // refused below.
        const std::string name = Platform::JsonAs<std::string>(*mode).value_or("");
        bool known = false;
        for (auto candidate : {ReplyMode::Normal, ReplyMode::NoReply, ReplyMode::Slow, ReplyMode::Silent}) {
            if (name == ModeName(candidate)) {
                config.mode = candidate;
                known = true;
            }
        }
        if (!known) {
            return fail("\"mode\" is none of normal, noReply, slow, silent");
        }
    }
    // A day is far past any answer a test waits for; much more would overflow the clock's count.
    constexpr std::int64_t kLongestDelayMs = 24 * 60 * 60 * 1000;
    try {
        const auto chunks = Platform::ReadJsonMember<std::uint32_t>(json, "chunks", 1);
        const auto delay = Platform::ReadJsonMember<std::int64_t>(json, "delayMs", 40000);
        config.wrongOwner = Platform::ReadJsonMember<bool>(json, "wrongOwner", false);
        if (chunks < 1 || chunks > 65536 || delay < 0 || delay > kLongestDelayMs) {
            return fail("\"chunks\", \"delayMs\" or \"wrongOwner\" is out of range");
        }
        config.chunks = chunks;
        config.delay = Platform::Milliseconds(delay);
    } catch (const Platform::JsonDamage&) {
        return fail("\"chunks\", \"delayMs\" or \"wrongOwner\" is out of range");
    }
    return config;
}

Json EngineConfig::ToJson() const
{
    // Reply text that parses as an object is written as an object, so a week stays readable in the
    // file; "NA" and the like stay text.
    Json reply = Platform::ParseJsonOrDiscarded<Json>(enableReply);
    return {{"enableReply", reply.is_object() ? reply : Json(enableReply)},
            {"mode", ModeName(mode)},
            {"chunks", chunks},
            {"delayMs", delay.count()},
            {"wrongOwner", wrongOwner}};
}

// The JSON object keeps its keys sorted, so the text begins with Friday whatever the order of this
// list.
std::string WeekReply(const std::string& firstWindow, const std::string& secondWindow)
{
    Json week = Json::object();
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        week[day] = Json::array({firstWindow, secondWindow});
    }
    return week.dump();
}

std::filesystem::path EngineConfigPath() { return Platform::StateRoot() / "ics_engine.json"; }

bool SaveEngineConfig(const EngineConfig& config)
{
    return Platform::CreateDirectoryChain(EngineConfigPath().parent_path()) &&
           Platform::WriteFileAtomic(EngineConfigPath(), config.ToJson().dump(2));
}

IcsEngine::IcsEngine() = default;

IcsEngine::~IcsEngine() { Stop(); }

void IcsEngine::SetConfig(EngineConfig config)
{
    std::lock_guard lock(mutex_);
    // A running engine has its folder mode changed at once; otherwise Start() applies it.
    if (server_) {
        SetFolderMode(server_->SocketPath(), config.wrongOwner ? 0777 : 0700);
    }
    config_ = std::move(config);
}

void IcsEngine::UseConfigFile(std::filesystem::path file)
{
    std::lock_guard lock(mutex_);
    configFile_ = std::move(file);
}

EngineConfig IcsEngine::Config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

void IcsEngine::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// The sink is copied under the lock and called outside it, so a sink may call back into the engine
// without deadlock. Callers must not hold the mutex, which is not recursive.
void IcsEngine::Log(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink) {
        sink(line);
    }
}

// Calling this on a running engine changes nothing and returns true.
bool IcsEngine::Start()
{
    std::lock_guard lock(mutex_);
    if (server_) {
        return true;
    }
    // Read here as well as per connection, because wrongOwner is applied to the folder at start.
    // An unreadable or refused file leaves the configuration alone.
    if (configFile_) {
        if (const auto text = Platform::ReadWholeFile(*configFile_)) {
            if (auto config = EngineConfig::FromJson(Platform::ParseJsonOrDiscarded<Json>(*text))) {
                config_ = std::move(*config);
            }
        }
    }
    server_ = Platform::NamedPipeServer::Create(kPipeName, Platform::PipeMode::Byte);
    if (!server_) {
        return false;
    }
    if (config_.wrongOwner) {
        SetFolderMode(server_->SocketPath(), 0777);
    }
    // Reset before the thread starts, or delayed answers after a restart would end at once.
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Does nothing when the engine is not running, so the destructor can call it after an explicit
// stop.
void IcsEngine::Stop()
{
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!server_) {
            return;
        }
        stopping_ = true;
        server_->Stop();
        // The thread is moved out so that it can be joined without the lock: client threads need
        // the mutex to finish their waits and record their exchanges.
        thread = std::move(thread_);
    }
    changed_.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    // The server is let go only after the join, since Serve() uses it without the lock, and after
    // its socket path has served to restore the folder.
    std::lock_guard lock(mutex_);
    if (config_.wrongOwner) {
        SetFolderMode(server_->SocketPath(), 0700);
    }
    server_.reset();
}

void IcsEngine::Serve()
{
    struct Client {
        std::shared_ptr<Platform::PipeConnection> connection;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    std::vector<Client> clients;
    for (;;) {
        // The connection is shared between the client's thread and the list, so the shutdown below
        // can reach it while it is being served.
        std::shared_ptr<Platform::PipeConnection> connection(server_->Accept(Platform::kPipeWaitForever));
        if (!connection) {
            if (Platform::GetLastError() == ERROR_OPERATION_ABORTED) {
                break;
            }
            continue;
        }
        // Clients that were served are let go, so a long run keeps no threads.
        std::erase_if(clients, [](Client& client) {
            if (!*client.done) {
                return false;
            }
            client.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Numbered on the accepting thread, so the numbers follow the order of acceptance even
        // when clients end in another order.
        const std::uint64_t accepted = accepted_++;
        // Each client on a thread of its own: a slow answer holds up no other.
        std::thread thread([this, connection, done, accepted] {
            // A client that breaks its exchange costs its own connection, never the engine.
            try {
                Handle(*connection, accepted);
            } catch (...) {
                // An exception leaving a thread would terminate the process. An exchange cut short
                // here before Record() is not counted.
                Platform::LogCaughtException("ICS engine: serving client ", accepted);
                connection->Shutdown();
            }
            *done = true;
        });
        clients.push_back({connection, done, std::move(thread)});
    }
    // All connections are shut down before the first join, so no client's wait holds up the waking
    // of another.
    for (auto& client : clients) {
        client.connection->Shutdown(); // wakes reads and waits of silent and chunked answers
    }
    for (auto& client : clients) {
        client.thread.join();
    }
}

// Works on its own copy of the configuration, so a change made meanwhile affects later connections
// only. A file's settings replace that copy and are not stored in the engine.
void IcsEngine::Handle(Platform::PipeConnection& connection, std::uint64_t order)
{
    EngineConfig config = Config();
    if (std::optional<std::filesystem::path> file = [this] {
            std::lock_guard lock(mutex_);
            return configFile_;
        }()) {
        if (const auto text = Platform::ReadWholeFile(*file)) {
            std::string error;
            if (auto read = EngineConfig::FromJson(Platform::ParseJsonOrDiscarded<Json>(*text), &error)) {
                config = std::move(*read);
            } else {
                Log("configuration ignored: " + error);
            }
        }
    }

    EngineExchange exchange;
    std::vector<std::uint8_t> buffer(kCommandCap);
    // A command has no terminator and may arrive split, such as "-ena" then "ble". Reading goes on
    // until the bytes form a command or can no longer become one.
    while (!IsCommand(exchange.received) && IsCommandPrefix(exchange.received)) {
        std::size_t got = 0;
        if (!connection.Read(buffer, got, Platform::kPipeWaitForever)) {
            break; // the client went; what came is what it sent
        }
        exchange.received.append(reinterpret_cast<const char*>(buffer.data()), got);
        if (exchange.received.size() > kCommandCap) {
            break;
        }
    }
    if (IsCommand(exchange.received)) {
        exchange.command = exchange.received;
    }
    Log("received \"" + exchange.received + "\"" + (exchange.command.empty() ? " (no command)" : ""));

    if (exchange.command == "-enable") {
        bool answer = true;
        if (config.mode == ReplyMode::NoReply) {
            answer = false;
        } else if (config.mode == ReplyMode::Slow || config.mode == ReplyMode::Silent) {
            // Slow waits for its delay, Silent without limit; both end early when stopping_ is
            // set. Only a slow wait that ran its full time leads to an answer.
            std::unique_lock lock(mutex_);
            const auto wait = config.mode == ReplyMode::Slow ? config.delay : Platform::kPipeWaitForever;
            answer = !Platform::GetClock().WaitFor(lock, changed_, wait, [this] { return stopping_; }) &&
                     config.mode == ReplyMode::Slow;
        }
        if (answer) {
            const auto pieces = Pieces(config.enableReply, config.chunks);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Waiting for the client to take the previous piece keeps two pieces from merging
                // into one read. The first piece has nothing to wait for.
                if (i > 0 && !connection.WaitUntilPeerRead(Platform::kPipeWaitForever)) {
                    break;
                }
                if (!connection.Write(pieces[i])) {
                    break;
                }
                exchange.replied += pieces[i];
                ++exchange.pieces;
            }
            Log("answered -enable with " + std::to_string(exchange.replied.size()) + " bytes in " +
                std::to_string(exchange.pieces) + " pieces");
        }
        // Anything the client wrote after its command is recorded too.
        std::size_t got = 0;
        // A zero timeout takes what is already there without waiting for more.
        if (connection.Read(buffer, got, Platform::Milliseconds(0))) {
            exchange.received.append(reinterpret_cast<const char*>(buffer.data()), got);
        }
    }
    // Closing comes first, so a client can see the end of its reply before the exchange is listed;
    // callers need WaitForExchanges() before they look.
    connection.Close();
    Record(std::move(exchange), order);
}

void IcsEngine::Record(EngineExchange exchange, std::uint64_t order)
{
    {
        std::lock_guard lock(mutex_);
        exchanges_.emplace(order, std::move(exchange));
    }
    changed_.notify_all();
}

std::vector<EngineExchange> IcsEngine::Exchanges() const
{
    std::lock_guard lock(mutex_);
    std::vector<EngineExchange> list;
    for (const auto& [order, exchange] : exchanges_) {
        list.push_back(exchange);
    }
    return list;
}

// Counts all exchanges since the engine was constructed, including those before a restart, not
// just new ones.
bool IcsEngine::WaitForExchanges(std::size_t count, Platform::Milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return Platform::GetClock().WaitFor(lock, changed_, timeout, [&] { return exchanges_.size() >= count; });
}

} // namespace Simulators::IcsEngine
