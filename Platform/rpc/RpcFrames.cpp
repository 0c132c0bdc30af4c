/*
 * Sends and receives length-prefixed JSON over a stream socket. WriteFrame serialises through
 * WipingTextOutput into one buffer whose first four bytes become the length and hands it to
 * SendAll; ReadFrame takes the header and then the body through ReceiveAll and parses the text.
 * After a failure the stream may stand in the middle of a frame, so a caller cannot go on from
 * there.
 */
#include "Platform/rpc/RpcFrames.h"

#include "Platform/core/SecureWipe.h"
#include "Platform/json/JsonParse.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Rpc {

namespace {

// One send may take only part of the data, so the loop moves on by what was taken: of 10 bytes
// with 4 sent, 6 remain. MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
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
        // 0 means the peer ended the stream; bytes are still due here, so the whole read fails
        // even if part of it arrived.
        if (got == 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Frames may carry secrets (a setup password in a request), so the serialised
// text goes into a string whose outgrown buffers are wiped before they are
// freed. The caller wipes the final one.
class WipingTextOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit WipingTextOutput(std::string& out) : out_(out) {}

    void write_character(char c) override
    {
        MakeRoom(1);
        out_.push_back(c);
    }
    void write_characters(const char* s, std::size_t length) override
    {
        MakeRoom(length);
        out_.append(s, length);
    }

private:
    void MakeRoom(std::size_t more)
    {
        if (out_.capacity() - out_.size() >= more)
            return;
        std::string bigger;
        // With capacity 256, size 250 and 20 more bytes only 6 are free, so the new string
        // reserves max(512, 270) = 512. The append that follows then never reallocates by itself,
        // which would free an unwiped buffer.
        bigger.reserve(std::max(out_.capacity() * 2, out_.size() + more));
        bigger.append(out_);
        SecureWipe(out_);
        out_.swap(bigger);
    }

    std::string& out_;
};

} // namespace

bool WriteFrame(int fd, const nlohmann::json& message)
{
    // The length header first, then the JSON text (as dump() writes it), in one buffer.
    std::string frame;
    ScopedSecureWipe wipeFrame(frame);
    try {
        frame.reserve(256);
        frame.assign(4, '\0');
        nlohmann::detail::serializer<nlohmann::json> serializer(std::make_shared<WipingTextOutput>(frame), ' ',
                                                                nlohmann::json::error_handler_t::replace);
        serializer.dump(message, false, false, 0);
    } catch (...) {
        return false;
    }
    const std::size_t bodySize = frame.size() - 4;
    if (bodySize > kMaxFrameBytes)
        return false;
    auto length = static_cast<std::uint32_t>(bodySize);
    // Low byte first: a body of 300 bytes, 0x012C, gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return SendAll(fd, frame.data(), frame.size());
}

std::optional<nlohmann::json> ReadFrame(int fd)
{
    unsigned char header[4];
    if (!ReceiveAll(fd, reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    std::uint32_t length = std::uint32_t(header[0]) | (std::uint32_t(header[1]) << 8) |
                           (std::uint32_t(header[2]) << 16) | (std::uint32_t(header[3]) << 24);
    // Tested before the body is allocated, since four header bytes can announce almost 4 GiB.
    if (length > kMaxFrameBytes)
        return std::nullopt;
    std::string body(length, '\0');
    ScopedSecureWipe wipeBody(body);
    if (!ReceiveAll(fd, body.data(), body.size()))
        return std::nullopt;
    auto parsed = ParseJsonOrDiscarded(body);
    if (parsed.is_discarded())
        return std::nullopt;
    return std::optional<nlohmann::json>(std::move(parsed));
}

} // namespace Platform::Rpc
