// Runs the daemon binary under a test's state root and calls it over Orvanel.
#pragma once

#include "Platform/core/Text.h"
#include "Platform/rpc/Orvanel.h"
#include "Simulators/service/ServiceDaemonProcess.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Simulators::Service::Testing {

struct Answer {
    std::int32_t status = -1;
    std::string reply;
};

// Open, one command, close: through whatever transport is configured (here the socket).
inline Answer RunOverOrvanel(const std::u16string& endpoint, const std::u16string& module, std::uint32_t command,
                             const std::u16string& request, std::string* serverInfo = nullptr)
{
    using namespace Platform::Orvanel;
    Answer answer;
    RpcHandle binding = nullptr, context = nullptr;
    char16_t info[kServerInfoMaxSize + 1];
    answer.status = OpenRpcConnection(endpoint, u"Family_daemon", kServerInfoMaxSize, info, &binding, &context);
    if (answer.status != 0)
        return answer;
    if (serverInfo)
        *serverInfo = Platform::Utf16ToUtf8(info);
    RpcHandle block = nullptr;
    answer.status = RpcExecuteCommand(context, module, command, request, {}, &block);
    if (block) {
        answer.reply = Platform::Utf16ToUtf8(static_cast<const char16_t*>(block));
        RpcUserFreeMem(block);
    }
    CloseRpcConnection(&binding, &context);
    return answer;
}

} // namespace Simulators::Service::Testing
