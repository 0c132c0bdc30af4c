// An in-process RPC server that answers every open with status 0 and every
// command with the one reply last set: the outside service's voice, given by
// the fuzzer's input. Records nothing, so millions of calls cost no memory.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Fuzz {

class FixedReplyServer final : public Platform::Rpc::RpcServer {
public:
    void SetReply(std::int32_t status, std::string reply, std::vector<std::string> progress = {});

    Platform::Rpc::OpenReply Open(const std::string& endpoint, const std::string& clientId) override;
    Platform::Rpc::CommandReply Execute(const Platform::Rpc::CommandCall& call,
                                        const Platform::Rpc::ProgressSink& progress) override;
    void Close(const std::string& endpoint, const std::string& clientId) override;

private:
    std::mutex mutex_;
    Platform::Rpc::CommandReply reply_;
    std::vector<std::string> progress_;
};

// Made and installed as the process's in-process server on the first call.
FixedReplyServer& InstalledFixedReplyServer();

} // namespace Fuzz
