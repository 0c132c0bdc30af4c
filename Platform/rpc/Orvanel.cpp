/*
 * Turns handle-based UTF-16 calls into UTF-8 calls on an Rpc::RpcChannel. OpenRpcConnection stores
 * the channel in one process-wide Library under a fresh pair of tokens, RpcExecuteCommand finds it
 * by the context token, and CloseRpcConnection takes it out again. Reply texts and handle slots
 * are recorded in sets when handed out, so a free is checked against its set before memory is
 * released. Separate mutexes guard connections, blocks and slots; no function holds two at once,
 * and channels are opened, run and closed with none held.
 */
#include "Platform/rpc/Orvanel.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/SecureWipe.h"
#include "Platform/core/Text.h"
#include "Platform/rpc/ProgressPump.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string_view>
#include <unordered_set>

namespace Platform::Orvanel {

namespace {

// Stored in Library under its context token; the binding token is kept only to be compared on
// close.
struct Connection {
    std::uintptr_t binding = 0;
    std::shared_ptr<Rpc::RpcChannel> channel;
};

// Handles are counters, never reused, so a stale one can only miss.
struct Library {
    std::mutex mutex;
    std::uintptr_t nextToken = 0x1000;
    std::map<std::uintptr_t, Connection> connections; // by context token

    std::mutex blocksMutex;
    std::unordered_set<void*> blocks;
    std::size_t foreignFrees = 0;

    std::mutex slotsMutex;
    std::set<RpcHandle*> slots;
    bool slotFault = false;
};

// Every connection is closed and forgotten and the test knobs cleared. Reply
// blocks and handle slots stay known: their owners still give them back.
void ResetLibrary(Library& lib)
{
    // The entries are swapped out first so that Close runs without lib.mutex; a channel that takes
    // long to close then holds up no other call on the table.
    std::map<std::uintptr_t, Connection> connections;
    {
        std::lock_guard lock(lib.mutex);
        connections.swap(lib.connections);
    }
    for (auto& [token, connection] : connections) {
        connection.channel->Close();
    }
    {
        std::lock_guard lock(lib.blocksMutex);
        lib.foreignFrees = 0;
    }
    std::lock_guard lock(lib.slotsMutex);
    lib.slotFault = false;
}

Library& Lib()
{
    static auto* library = [] {
        auto* made = new Library(); // outlives late frees at exit
        RegisterProcessReset([made] { ResetLibrary(*made); });
        return made;
    }();
    return *library;
}

// The caller holds lib.mutex. The step comes before the return, so the first connection gets
// 0x1010 as binding and 0x1020 as context.
std::uintptr_t NextToken(Library& lib)
{
    lib.nextToken += 0x10;
    return lib.nextToken;
}

RpcHandle ToHandle(std::uintptr_t token)
{
    return reinterpret_cast<RpcHandle>(token);
}

std::uintptr_t ToToken(RpcHandle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

// Converts a request into `out`, reserved to the exact UTF-8 size first: a buffer
// grown on the way would leave copies of the text (maybe a setup password) in
// freed memory. Each code point goes through Utf16ToUtf8, which keeps its rules
// (a lone surrogate becomes U+FFFD); the pieces fit the string's inline buffer.
void RequestToUtf8(std::u16string_view request, std::string& out)
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < request.size();) {
        std::size_t units = Utf16UnitsAt(request, i);
        // A pair of units takes 4 bytes; a single unit takes 1 below 0x80, 2 below 0x800 and
        // otherwise 3, which is also the size of the U+FFFD put for a lone surrogate. So "a€"
        // needs 1 + 3 = 4 bytes.
        size += units == 2 ? 4 : request[i] < 0x80 ? 1 : request[i] < 0x800 ? 2 : 3;
        i += units;
    }
    out.reserve(size);
    for (std::size_t i = 0; i < request.size();) {
        std::size_t units = Utf16UnitsAt(request, i);
        std::string piece = Utf16ToUtf8(request.substr(i, units));
        out += piece;
        SecureWipe(piece);
        i += units;
    }
}

// Copies up to `capacity` units and a NUL; a surrogate pair is never split.
void FillServerInfo(const std::u16string& text, std::uint32_t capacity, char16_t* buffer)
{
    // The buffer must have room for capacity + 1 units: with capacity 128 the NUL lands at index
    // 128 at the latest.
    const std::u16string_view kept = TruncateUtf16(text, capacity);
    std::memcpy(buffer, kept.data(), kept.size() * sizeof(char16_t));
    buffer[kept.size()] = u'\0';
}

void* AllocReplyBlock(const std::u16string& text)
{
    auto* block = new (std::nothrow) char16_t[text.size() + 1];
    if (!block)
        return nullptr;
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    block[text.size()] = u'\0';
    auto& lib = Lib();
    // A block that cannot be recorded is deleted here, because RpcUserFreeMem releases only
    // addresses it finds in the set.
    try {
        std::lock_guard lock(lib.blocksMutex);
        lib.blocks.insert(block);
    } catch (...) {
        delete[] block;
        return nullptr;
    }
    return block;
}

} // namespace

std::int32_t OpenRpcConnection(const std::u16string& endpoint, const std::u16string& clientId,
                               std::uint32_t serverInfoSize, char16_t* serverInfo, RpcHandle* bindingHandleSlot,
                               RpcHandle* contextHandleSlot)
{
    if (!serverInfo || !bindingHandleSlot || !contextHandleSlot)
        return Rpc::kStatusInvalidParameter;
    // Emptied before the endpoint is checked or opened, so the failures below leave an empty text
    // behind.
    serverInfo[0] = u'\0';
    if (endpoint.empty())
        return Rpc::kStatusInvalidParameter;

    Rpc::ChannelOpenResult opened;
    try {
        opened = Rpc::OpenChannel(Utf16ToUtf8(endpoint), Utf16ToUtf8(clientId));
    } catch (const std::bad_alloc&) {
        return Rpc::kStatusOutOfMemory;
    } catch (...) {
        LogCaughtException("Orvanel: opening a connection");
        return Rpc::kStatusCallFailed;
    }
    if (opened.status != 0)
        return opened.status;
    if (!opened.channel)
        return Rpc::kStatusCallFailed;

    auto& lib = Lib();
    try {
        // Both tokens and the entry are made under one lock. The slots are written only after
        // emplace has succeeded, so a failed insertion leaves them untouched and only the channel
        // has to be closed.
        std::lock_guard lock(lib.mutex);
        std::uintptr_t binding = NextToken(lib);
        std::uintptr_t context = NextToken(lib);
        lib.connections.emplace(context, Connection{binding, opened.channel});
        *bindingHandleSlot = ToHandle(binding);
        *contextHandleSlot = ToHandle(context);
    } catch (...) {
        opened.channel->Close();
        return Rpc::kStatusOutOfMemory;
    }
    FillServerInfo(Utf8ToUtf16(opened.serverInfo), serverInfoSize, serverInfo);
    return 0;
}

std::int32_t RpcExecuteCommand(RpcHandle contextHandle, const std::u16string& module, std::uint32_t command,
                               const std::u16string& request, const CommandCallback& callback,
                               RpcHandle* resultSlot)
{
    if (!resultSlot)
        return Rpc::kStatusInvalidParameter;
    *resultSlot = nullptr;

    std::shared_ptr<Rpc::RpcChannel> channel;
    {
        auto& lib = Lib();
        std::lock_guard lock(lib.mutex);
        auto it = lib.connections.find(ToToken(contextHandle));
        if (it == lib.connections.end())
            return Rpc::kStatusInvalidHandle;
        // Sharing ownership lets the command run without the lock: other calls go on, and a
        // CloseRpcConnection meanwhile can drop the entry without destroying the channel under
        // this call.
        channel = it->second.channel;
    }

    Rpc::CommandReply reply;
    std::string requestText;
    try {
        RequestToUtf8(request, requestText);
        // If Execute throws, the pump's destructor joins the callback thread before the handlers
        // below run, so on that path too no callback comes after the return.
        ProgressPump pump(callback);
        reply = channel->Execute(Utf16ToUtf8(module), command, requestText, pump.Sink());
        pump.Finish();
    } catch (const std::bad_alloc&) {
        reply = {Rpc::kStatusOutOfMemory, {}};
    } catch (...) {
        LogCaughtExceptionWithoutMessage("Orvanel: command ", command);
        reply = {Rpc::kStatusCallFailed, {}};
    }
    // Requests may carry a setup password; keep no copy of it.
    SecureWipe(requestText);

    if (reply.status != 0)
        return reply.status;
    void* block = nullptr;
    try {
        block = AllocReplyBlock(Utf8ToUtf16(reply.reply));
    } catch (...) {
        block = nullptr;
    }
    if (!block)
        return Rpc::kStatusOutOfMemory;
    *resultSlot = block;
    return 0;
}

std::int32_t CloseRpcConnection(RpcHandle* bindingHandleSlot, RpcHandle* contextHandleSlot)
{
    if (!bindingHandleSlot || !contextHandleSlot)
        return Rpc::kStatusInvalidParameter;
    std::shared_ptr<Rpc::RpcChannel> channel;
    {
        auto& lib = Lib();
        std::lock_guard lock(lib.mutex);
        auto it = lib.connections.find(ToToken(*contextHandleSlot));
        // Both handles must belong to the same entry. As it is taken out under the lock, only the
        // first of two closes of one connection finds it; the second gets kStatusInvalidHandle.
        if (it == lib.connections.end() || it->second.binding != ToToken(*bindingHandleSlot))
            return Rpc::kStatusInvalidHandle;
        channel = std::move(it->second.channel);
        lib.connections.erase(it);
    }
    *bindingHandleSlot = nullptr;
    *contextHandleSlot = nullptr;
    try {
        channel->Close();
    } catch (...) {
        LogCaughtException("Orvanel: closing a connection");
    }
    return 0;

}

void RpcUserFreeMem(void* block)
{
    if (!block)
        return;
    auto& lib = Lib();
    {
        std::lock_guard lock(lib.blocksMutex);
        // The address is only looked up, never read, so a second free or an address from elsewhere
        // is counted and left alone. Once erased, the block belongs to this call alone and can be
        // deleted outside the lock.
        if (lib.blocks.erase(block) == 0) {
            ++lib.foreignFrees;
            return;
        }
    }
    delete[] static_cast<char16_t*>(block);
}

RpcHandle* AllocHandleSlot()
{
    auto& lib = Lib();
    std::lock_guard lock(lib.slotsMutex);
    if (lib.slotFault)
        return nullptr;
    auto* slot = new (std::nothrow) RpcHandle(nullptr);
    if (!slot)
        return nullptr;
    try {
        lib.slots.insert(slot);
    } catch (...) {
        delete slot;
        return nullptr;
    }
    return slot;
}

void FreeHandleSlot(RpcHandle* slot)
{
    if (!slot)
        return;
    auto& lib = Lib();
    std::lock_guard lock(lib.slotsMutex);
    if (lib.slots.erase(slot) == 0)
        return; // not ours or already freed
    delete slot;
}

void SetHandleSlotAllocationFault(bool fail)
{
    auto& lib = Lib();
    std::lock_guard lock(lib.slotsMutex);
    // Affects later AllocHandleSlot calls only; slots already handed out stay valid and can still
    // be freed. ResetLibrary turns the fault off.
    lib.slotFault = fail;
}

std::size_t LiveHandleSlots()
{
    auto& lib = Lib();
    std::lock_guard lock(lib.slotsMutex);
    return lib.slots.size();
}

std::size_t LiveReplyBlocks()
{
    auto& lib = Lib();
    std::lock_guard lock(lib.blocksMutex);
    return lib.blocks.size();
}

std::size_t ForeignFrees()
{
    auto& lib = Lib();
    std::lock_guard lock(lib.blocksMutex);
    return lib.foreignFrees;
}

std::size_t LiveConnections()
{
    auto& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.connections.size();
}

} // namespace Platform::Orvanel
