/*
 * Writes one debug line for each kind of broken limit, and only the first time that kind is noted
 * on a given LimitLog. The flag kept under the kind's number decides whether the sentence is built
 * at all. The flags are plain bools without a lock, so calls must not overlap.
 */
#include "Platform/htmlhost/LimitLog.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/htmlhost/HostLimits.h"

#include <string>

namespace Platform {

namespace {

std::string Text(LimitKind kind)
{
    using namespace HostLimits;
    switch (kind) {
    case LimitKind::OversizedHeader:
        return "a request whose header is over " + std::to_string(MaxHeaderBytes) + " bytes was answered 431";
    case LimitKind::SlowHeader:
        return "a request whose header took over " + std::to_string(HeaderTime.count()) + " ms was answered 408";
    case LimitKind::IdleConnection:
        return "a connection idle for " + std::to_string(IdleTime.count()) + " ms was closed";
    case LimitKind::DroppedForRoom:
        return "the connection idle the longest was closed for a new one (" + std::to_string(MaxConnections) +
               " open)";
    case LimitKind::RefusedForRoom:
        return "a new connection was answered 503: " + std::to_string(MaxConnections) + " open, none idle";
    case LimitKind::StreamPeerGone:
        return "an event stream ended: its peer went";
    case LimitKind::AcceptFailed:
        return "the system gave no new connection";
    // Count only sizes the flag array; noted as a kind it would index one past the array's end.
    case LimitKind::Count:
        break;
    }
    return {};
}

} // namespace

void LimitLog::Note(LimitKind kind)
{
    auto& logged = logged_[static_cast<std::size_t>(kind)];
    if (logged) {
        return;
    }
    // Set before the text is built, so a repeat ends at the check above.
    logged = true;
    OutputDebugText("page host: " + Text(kind) + " (said once per run)");
}

} // namespace Platform
