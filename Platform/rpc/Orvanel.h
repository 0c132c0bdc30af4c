// Orvanel: Norvik's native remote-procedure client library (stand-in).
//
// Calling order: OpenRpcConnection -> RpcExecuteCommand (any number, any threads)
// -> CloseRpcConnection. Every status is 0 on success; the library's own
// failures are the kStatus* values of RpcTransport.h, the service's are passed on.
//
// Handles and slots are pointer-sized values (RpcHandle). Handles are tokens,
// never addresses: a closed, stale or made-up handle is refused with
// kStatusInvalidHandle (6) and never dereferenced.
//
// Transport: the in-process server when one is installed
// (Platform::Rpc::InstallInProcessServer), otherwise the socket
// <StateRoot()>/rpc/<endpoint>; see RpcTransport.h.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Platform::Orvanel {

using RpcHandle = void*;

// Receives each progress text of a running command. It is called on a thread of
// the library's own, in the order the server sent the texts, and never after
// RpcExecuteCommand has returned. What it throws is swallowed.
using CommandCallback = std::function<void(const std::u16string& data)>;

// Capacity, in UTF-16 units without the terminator, that callers pass as serverInfoSize.
inline constexpr std::uint32_t kServerInfoMaxSize = 128;

// Opens a connection to `endpoint` for `clientId`.
// `serverInfo` must hold serverInfoSize + 1 units (129 for the usual 128). On 0 it
// holds the server's information text, NUL-terminated (cut to serverInfoSize units,
// never inside a surrogate pair), or the empty text; on failure it is emptied.
// On 0 both slots hold fresh handles; on failure they are left as they were.
// Null slots or buffer give kStatusInvalidParameter; no server gives
// kStatusServerUnavailable; an untrusted socket server kStatusAccessDenied;
// a server's refusal (e.g. 5) is returned as it is.
[[nodiscard]] std::int32_t OpenRpcConnection(const std::u16string& endpoint, const std::u16string& clientId,
                                             std::uint32_t serverInfoSize, char16_t* serverInfo,
                                             RpcHandle* bindingHandleSlot, RpcHandle* contextHandleSlot);

// Runs one command and blocks until its final answer. On 0 `*resultSlot` holds
// a reply block: a NUL-terminated UTF-16 text owned by the library, to be given
// back with RpcUserFreeMem. On any other status `*resultSlot` is null.
// `callback` may be empty (no progress wanted).
[[nodiscard]] std::int32_t RpcExecuteCommand(RpcHandle contextHandle, const std::u16string& module,
                                             std::uint32_t command, const std::u16string& request,
                                             const CommandCallback& callback, RpcHandle* resultSlot);

// Releases the connection and nulls both slots. Unknown or mismatched handles
// give kStatusInvalidHandle and leave the slots as they were.
std::int32_t CloseRpcConnection(RpcHandle* bindingHandleSlot, RpcHandle* contextHandleSlot);

// Frees a reply block. Null, an already freed block or a foreign address is ignored
// (and counted in ForeignFrees()).
void RpcUserFreeMem(void* block);

// Part of the library's interface; deliberately not defined: nothing may call it.
void RpcUserAllocMem(std::uint32_t size);

// --- Pointer-sized slots the client allocates for handles and results. ---

// A zeroed slot, or null while the allocation fault is on.
RpcHandle* AllocHandleSlot();
void FreeHandleSlot(RpcHandle* slot);

// --- For tests. ---

// Makes every AllocHandleSlot fail (true) or succeed again (false).
void SetHandleSlotAllocationFault(bool fail);
std::size_t LiveHandleSlots();
// Reply blocks handed out and not yet freed.
std::size_t LiveReplyBlocks();
std::size_t ForeignFrees();
// Connections opened and not yet closed.
std::size_t LiveConnections();

} // namespace Platform::Orvanel
