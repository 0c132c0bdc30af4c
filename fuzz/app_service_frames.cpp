// App-service frames as the other end of the connection sends them: the input
// goes over a message-mode socket as one message, is read as a frame and
// delivered to a connection's core whose request handler answers with the
// message it got. The answer must carry the same property set.
#include "Platform/pipes/PipeConnection.h"
#include "Platform/winrt/AppServiceChannels.h"
#include "Platform/winrt/AppServiceCore.h"
#include "Platform/winrt/ValueSet.h"

#include <sys/socket.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace Platform;

struct SocketPair {
    std::unique_ptr<PipeConnection> writer;
    std::unique_ptr<PipeConnection> reader;
};

SocketPair MakePair()
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0)
        std::abort();
    // Room for a message larger than one read, so the reader's joining of parts is reached.
    const int room = 1 << 20;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    SocketPair pair{PipeConnection::Adopt(fds[0], PipeMode::Message), PipeConnection::Adopt(fds[1], PipeMode::Message)};
    if (!pair.writer || !pair.reader)
        std::abort();
    return pair;
}

// The answer's frame: its property set must be the one the request carried.
class EchoCheck final : public Detail::AppServiceChannel {
public:
    bool Send(const nlohmann::json& frame) override
    {
        if (!frame.is_object() || !frame.contains("message"))
            std::abort();
        const auto answered = ValueSet::FromJson(frame["message"]);
        if (!answered || !expected || *answered != *expected)
            std::abort();
        return true;
    }
    void Stop() override {}
    const ValueSet* expected = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SocketPair pair = MakePair();
    if (!pair.writer->Write(std::span<const std::uint8_t>(data, size)))
        return 0; // larger than the socket holds: no frame was sent
    const auto frame = Detail::ReadFrame(*pair.reader, Milliseconds(1000));
    if (!frame)
        return 0;

    auto core = std::make_shared<Detail::AppServiceCore>("Fuzz.Peer");
    auto channel = std::make_unique<EchoCheck>();
    EchoCheck* check = channel.get();
    core->Attach(std::move(channel));
    core->AddRequestHandler([check](const std::shared_ptr<AppServiceRequest>& request) {
        check->expected = &request->Message();
        (void)request->SendResponseAsync(request->Message());
        check->expected = nullptr;
    });
    core->Deliver(*frame);

    if (frame->contains("message")) {
        if (const auto message = ValueSet::FromJson((*frame)["message"])) {
            const auto again = ValueSet::FromJson(message->ToJson());
            if (!again || *again != *message)
                std::abort();
        }
    }
    core->Close();
    return 0;
}
