// Replies Telmora reads from the analytics services: the first byte picks the
// session reply, the version probe's reply or a client-route reply (then the
// operation and the result come next, and the application's name up to a line
// feed). A session that reads must write to a message that reads the same.
#include "Telmora/messages/ClientRouteMessages.h"
#include "Telmora/messages/ServiceRouteMessages.h"
#include "fuzz/support/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Telmora;
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t reader = input.Byte();
    switch (reader % 3) {
    case 0:
        if (const auto session = ReadSessionObject(input.Rest())) {
            // The message leaves out an empty user, which the reader requires.
            if (!session->UserId.empty()) {
                const auto again = ReadSessionObject(SessionObjectMessage(*session));
                if (!again || again->AppName != session->AppName || again->AppVersion != session->AppVersion ||
                    again->UserId != session->UserId)
                    std::abort();
            }
        }
        break;
    case 1: (void)ReadServiceVersion(input.Rest()); break;
    default: {
        const auto operation = static_cast<ClientOperation>(input.Byte() % 6);
        // Mostly success, so the reply itself is judged.
        const std::uint8_t resultByte = input.Byte();
        const std::int32_t result = resultByte < 200 ? 0 : static_cast<std::int32_t>(input.UInt32());
        const std::string_view appName = input.TextUntil('\n');
        const ClientReply reply = ReadClientReply(operation, result, input.Rest(), appName);
        if (result != 0 && reply.Code != result)
            std::abort();
        break;
    }
    }
    return 0;
}
