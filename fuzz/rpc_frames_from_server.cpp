// The client's end of the RPC socket: whatever bytes a server sends in answer
// to the open and to one command. A fake server listens on the endpoint's
// socket, sends the input, and drains what the client writes.
#include "Platform/rpc/RpcSocketPath.h"
#include "Platform/rpc/SocketRpcChannel.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr const char* kEndpoint = "FuzzEndpoint";

int Listen()
{
    const auto path = *Platform::Rpc::RpcSocketPath(kEndpoint);
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        std::abort();
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0)
        std::abort();
    return fd;
}

// Answers one connection with `bytes`, then reads until the client hangs up.
void ServeOnce(int listenFd, const std::uint8_t* bytes, std::size_t size)
{
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    while (size > 0) {
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    static const int listenFd = Listen();
    std::thread server(ServeOnce, listenFd, data, size);
    auto opened = Platform::Rpc::SocketRpcChannel::Open(kEndpoint, "fuzz-client");
    if (opened.channel) {
        (void)opened.channel->Execute("Module", 1, "{}", [](const std::string&) {});
        opened.channel->Close();
    }
    opened.channel.reset();
    server.join();
    return 0;
}
