// The server's end of the RPC socket: whatever bytes a client of the same user
// sends. The listener serves a server that answers every command with a
// progress text and a reply, so every branch of the conversation is reached.
#include "Platform/rpc/RpcSocketServer.h"
#include "fuzz/support/FixedReplyServer.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char* kEndpoint = "FuzzEndpoint";

Platform::Rpc::RpcSocketServer& Listener()
{
    static Platform::Rpc::RpcSocketServer* listener = [] {
        Fuzz::FuzzStateRoot();
        auto answers = std::make_shared<Fuzz::FixedReplyServer>();
        answers->SetReply(0, R"({"result":1})", {"working"});
        auto* made = new Platform::Rpc::RpcSocketServer(kEndpoint, answers);
        if (!made->Start())
            std::abort();
        return made;
    }();
    return *listener;
}

int Connect(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    std::memcpy(address.sun_path, text.c_str(), std::min(text.size() + 1, sizeof address.sun_path));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fd = Connect(Listener().SocketPath());
    // Answers are read while the input goes out, so neither side waits on a full socket.
    std::thread reader([fd] {
        char sink[4096];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
    });
    while (size > 0) {
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    ::shutdown(fd, SHUT_WR);
    reader.join();
    ::close(fd);
    return 0;
}
