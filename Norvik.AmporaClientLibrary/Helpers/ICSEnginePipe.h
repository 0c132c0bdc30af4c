// The wire of the intelligent-charging engine's pipe "ICS_Communicator",
// shared by the library's and the background tasks' senders: one connection
// per command (connect within 3000 ms, the command's ASCII bytes in one
// write, no terminator), then, for "-enable" only, the reply read until the
// engine closes its end.
//
// Before anything is written the server is checked: it must run as the
// engine's user (NORVIK_ICS_ENGINE_UID, else this process's user) and the
// socket's folder must be that user's and writable by no one else; any other
// server counts as no engine. The reply is bounded: more than 65,536 bytes,
// or no close within 30,000 ms, fails the exchange. It is decoded as UTF-8,
// ill-formed bytes as U+FFFD.
//
// The "-sanity" and "-disable" senders announce their command: "Message sent
// <command>" on the console output once the engine took the connection, just
// before the write; a command that reaches no engine is not announced.
//
// Every failure throws EnginePipeError with a message for the log.
#pragma once

#include "Platform/core/Clock.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers {

class EnginePipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CommandNotice { Silent, Announced };

struct ICSEnginePipe {
    static constexpr std::string_view PipeName = "ICS_Communicator";
    static constexpr Platform::Milliseconds ConnectTimeout{3000};
    static constexpr Platform::Milliseconds ReplyTimeout{30000};
    static constexpr std::size_t ReplyCap = 65536;

    // Sends `command`; with `readReply` returns the engine's reply text.
    static std::optional<std::string> Exchange(std::string_view command, bool readReply,
                                               CommandNotice notice = CommandNotice::Silent);
    // The user the engine must run as.
    static std::uint32_t EngineUid();
};

} // namespace Norvik::AmporaClientLibrary::Helpers
