// Serves one endpoint of the socket transport: listens on <StateRoot()>/rpc/<endpoint>
// and answers each connection's frames (RpcFrames.h) through an RpcServer, one
// thread per connection. Only peers of the same user, or root, are served.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Platform::Rpc {

class RpcSocketServer {
public:
    RpcSocketServer(std::string endpoint, std::shared_ptr<RpcServer> server);
    ~RpcSocketServer(); // Stop()
    RpcSocketServer(const RpcSocketServer&) = delete;
    RpcSocketServer& operator=(const RpcSocketServer&) = delete;

    // Binds and starts accepting. False when the name is invalid, the socket
    // cannot be made, or another live server already listens there. A socket
    // file left behind by a dead server is replaced.
    [[nodiscard]] bool Start();
    // Stops accepting, ends every connection, waits for their threads and
    // removes the socket file. A command still running is waited for.
    void Stop();

    const std::string& Endpoint() const { return endpoint_; }
    std::filesystem::path SocketPath() const { return path_; }

private:
    struct Session {
        int fd = -1;
        std::thread thread;
        bool done = false;
    };

    void AcceptLoop();
    void Serve(Session* session);
    void ReapFinished();

    std::string endpoint_;
    std::shared_ptr<RpcServer> server_;
    std::filesystem::path path_;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread acceptThread_;

    std::mutex mutex_;
    std::list<Session> sessions_; // guarded by mutex_
    bool stopping_ = false;       // guarded by mutex_
};

} // namespace Platform::Rpc
