// The socket form of the transport. One socket carries one command at a time, so
// a channel keeps a small pool: a command takes an idle socket, or opens another
// one (same client id) when all are busy. Close ends every socket; a command in
// flight then ends with kStatusCallFailed.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <mutex>
#include <set>
#include <vector>

namespace Platform::Rpc {

class SocketRpcChannel final : public RpcChannel {
public:
    // Connects, checks the server's uid and sends the open frame.
    [[nodiscard]] static ChannelOpenResult Open(const std::string& endpoint, const std::string& clientId);

    ~SocketRpcChannel() override;

    CommandReply Execute(const std::string& module, std::uint32_t command, const std::string& request,
                         const ProgressSink& progress) override;
    void Close() override;

    SocketRpcChannel(std::string endpoint, std::string clientId, int firstSocket);

private:
    int TakeSocket(std::int32_t& status);
    void GiveBack(int fd, bool healthy);

    std::string endpoint_;
    std::string clientId_;
    std::mutex mutex_;
    bool closed_ = false;
    std::vector<int> idle_;
    std::set<int> busy_;
};

} // namespace Platform::Rpc
