/*
 * Holds one status, reply text and list of progress texts under a mutex. SetReply replaces them
 * together, and Execute hands them out unchanged, whatever the command, until the next SetReply.
 */
#include "fuzz/support/FixedReplyServer.h"

namespace Fuzz {

void FixedReplyServer::SetReply(std::int32_t status, std::string reply, std::vector<std::string> progress)
{
    std::lock_guard lock(mutex_);
    reply_ = {status, std::move(reply)};
    progress_ = std::move(progress);
}

Platform::Rpc::OpenReply FixedReplyServer::Open(const std::string&, const std::string&)
{
    return {0, {}};
}

Platform::Rpc::CommandReply FixedReplyServer::Execute(const Platform::Rpc::CommandCall&,
                                                      const Platform::Rpc::ProgressSink& progress)
{
    Platform::Rpc::CommandReply reply;
    std::vector<std::string> texts;
    {
        // Copied under the lock but delivered after its release, so a progress callback that
        // itself calls SetReply or Execute does not block on a mutex its own thread holds.
        std::lock_guard lock(mutex_);
        reply = reply_;
        texts = progress_;
    }
    if (progress) {
        for (const auto& text : texts)
            progress(text);
    }
    return reply;
}

void FixedReplyServer::Close(const std::string&, const std::string&) {}

FixedReplyServer& InstalledFixedReplyServer()
{
    static const std::shared_ptr<FixedReplyServer> server = [] {
        auto made = std::make_shared<FixedReplyServer>();
        Platform::Rpc::InstallInProcessServer(made);
        return made;
    }();
    return *server;
}

} // namespace Fuzz
