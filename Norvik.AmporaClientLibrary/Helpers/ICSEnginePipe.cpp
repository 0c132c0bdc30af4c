/*
 * Carries one command to the charging engine over a named pipe and, if asked, brings back its
 * reply. Exchange connects, has CheckServer compare the peer and the socket folder with EngineUid,
 * and only then announces and writes the command. Each call uses its own connection, and no state
 * is kept between calls.
 */
#include "Norvik.AmporaClientLibrary/Helpers/ICSEnginePipe.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/pipes/NamedPipe.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

// Reads the last error when called, so it must come directly after the failed step, before another
// platform call can change it.
std::string Failure(std::string_view step)
{
    return "ICS_Communicator: " + std::string(step) + " failed (error " + std::to_string(Platform::GetLastError()) +
           ")";
}

void CheckServer(const Platform::PipeConnection& connection)
{
    const std::uint32_t engine = ICSEnginePipe::EngineUid();
    const auto folder = Platform::PipeSocketFolderOwner(ICSEnginePipe::PipeName);
    // The folder's owner is tested for presence before it is dereferenced, so the order of the
    // conditions matters.
    if (connection.Peer().uid != engine || !folder || !Platform::PipeFolderTrusted(*folder, engine)) {
        throw EnginePipeError("ICS_Communicator is not served by the charging engine");
    }
}

} // namespace

std::uint32_t ICSEnginePipe::EngineUid()
{
    if (const char* configured = std::getenv("NORVIK_ICS_ENGINE_UID")) {
        std::uint32_t uid = 0;
        const char* end = configured + std::strlen(configured);
        const auto [stop, error] = std::from_chars(configured, end, uid);
        // The whole text must be a number that fits: "1000" gives 1000, while "", "1000x", "-1"
        // and "4294967296" fall back to this process's user.
        if (error == std::errc() && stop == end && stop != configured) {
            return uid;
        }
    }
    return Platform::CurrentPipeUser();
}

std::optional<std::string> ICSEnginePipe::Exchange(std::string_view command, bool readReply, CommandNotice notice)
{
    auto connection =
        Platform::ConnectNamedPipe(PipeName, Platform::PipeMode::Byte, ConnectTimeout, Platform::PipeWait::WaitForServer);
    if (!connection) {
        if (Platform::GetLastError() == ERROR_TIMEOUT) {
            // The limits in this and the reply messages are plain text; change them together with
            // the constants in the header.
            throw EnginePipeError("ICS_Communicator: no engine took the connection within 3000 ms");
        }
        throw EnginePipeError(Failure("connecting"));
    }
    CheckServer(*connection);
    if (notice == CommandNotice::Announced) {
        Platform::WriteConsoleLine("Message sent " + std::string(command));
    }
    if (!connection->Write(command)) {
        throw EnginePipeError(Failure("writing " + std::string(command)));
    }
    if (!readReply) {
        connection->Close();
        return std::nullopt;
    }
    std::string bytes;
    if (!connection->ReadToEnd(bytes, ReplyTimeout, ReplyCap)) {
        if (Platform::GetLastError() == ERROR_MORE_DATA) {
            throw EnginePipeError("ICS_Communicator: the engine's reply is longer than 65536 bytes");
        }
        if (Platform::GetLastError() == ERROR_TIMEOUT) {
            throw EnginePipeError("ICS_Communicator: the engine did not end its reply within 30000 ms");
        }
        throw EnginePipeError(Failure("reading the reply"));
    }
    connection->Close();
    return Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(bytes));
}

} // namespace Norvik::AmporaClientLibrary::Helpers
