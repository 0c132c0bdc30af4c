#include "Platform/rpc/RpcFrames.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace Platform::Rpc {

namespace {

bool SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t got = ::recv(fd, data, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Frames may carry secrets (a setup password in a request); leave no copy behind.
void Wipe(std::string& text)
{
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

} // namespace

bool WriteFrame(int fd, const nlohmann::json& message)
{
    std::string body;
    try {
        body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return false;
    }
    if (body.size() > kMaxFrameBytes) {
        Wipe(body);
        return false;
    }
    std::string frame(4, '\0');
    auto length = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame += body;
    Wipe(body);
    bool ok = SendAll(fd, frame.data(), frame.size());
    Wipe(frame);
    return ok;
}

std::optional<nlohmann::json> ReadFrame(int fd)
{
    unsigned char header[4];
    if (!ReceiveAll(fd, reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    std::uint32_t length = std::uint32_t(header[0]) | (std::uint32_t(header[1]) << 8) |
                           (std::uint32_t(header[2]) << 16) | (std::uint32_t(header[3]) << 24);
    if (length > kMaxFrameBytes)
        return std::nullopt;
    std::string body(length, '\0');
    if (!ReceiveAll(fd, body.data(), body.size())) {
        Wipe(body);
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    Wipe(body);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace Platform::Rpc
