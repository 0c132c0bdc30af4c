// Small helpers for driving Orvanel in tests.
#pragma once

#include "Platform/core/Text.h"
#include "Platform/rpc/Orvanel.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Orvanel::Testing {

struct OpenedConnection {
    std::int32_t status = -1;
    RpcHandle binding = nullptr;
    RpcHandle context = nullptr;
    std::string serverInfo;
};

inline OpenedConnection Open(const std::string& endpoint, const std::string& clientId = "Family_test")
{
    OpenedConnection out;
    // One unit more than the size passed on, which leaves room for the terminator.
    char16_t buffer[kServerInfoMaxSize + 1];
    out.status = OpenRpcConnection(Utf8ToUtf16(endpoint), Utf8ToUtf16(clientId), kServerInfoMaxSize, buffer,
                                   &out.binding, &out.context);
    out.serverInfo = Utf16ToUtf8(buffer);
    return out;
}

struct ExecuteResult {
    std::int32_t status = -1;
    bool hadBlock = false;
    std::string reply;
};

// Runs one command and frees its reply block, as a well-behaved client does.
inline ExecuteResult Execute(RpcHandle context, const std::string& module, std::uint32_t command,
                             const std::string& request, const CommandCallback& callback = {})
{
    ExecuteResult out;
    RpcHandle block = reinterpret_cast<RpcHandle>(0x1); // must be overwritten
    out.status = RpcExecuteCommand(context, Utf8ToUtf16(module), command, Utf8ToUtf16(request), callback, &block);
    // Recorded apart from the text, because an empty reply still comes as a block and would
    // otherwise look like no block at all.
    out.hadBlock = block != nullptr;
    if (block) {
        // The text is copied out before the block is freed.
        out.reply = Utf16ToUtf8(static_cast<const char16_t*>(block));
        RpcUserFreeMem(block);
    }
    return out;
}

// A one-shot gate for letting threads meet without sleeping.
class Latch {
public:
    void Open()
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a waiter cannot check the flag, miss the notification and then
        // sleep. The gate never shuts again.
        open_ = true;
        cv_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        // The predicate lets a thread that arrives after Open pass at once, and sends one that
        // wakes without cause back to waiting.
        cv_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace Platform::Orvanel::Testing
