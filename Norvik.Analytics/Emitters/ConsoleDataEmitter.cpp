#include "Norvik.Analytics/Emitters/ConsoleDataEmitter.h"

#include "Norvik.Analytics/Emitters/MessageFormatHelper.h"

#include <cstdio>

namespace Norvik::Analytics {

std::string ConsoleDataEmitter::Send(const std::string& message, std::int32_t& status)
{
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    status = 0;
    return std::string(MessageFormatHelper::Ack);
}

} // namespace Norvik::Analytics
