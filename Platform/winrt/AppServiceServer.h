// Serves app services of this process's package: one thread per service takes
// the connections callers open and hands each to the service's handler. Both
// the background-task host and the application's own in-process host serve
// their services this way.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

class AppServiceConnection;
class AppServiceListener;

class AppServiceServer {
public:
    // Answers false when its owner is gone: the service is served no more.
    using ConnectionHandler = std::function<bool(const std::shared_ptr<AppServiceConnection>&)>;

    AppServiceServer() = default;
    ~AppServiceServer();
    AppServiceServer(const AppServiceServer&) = delete;
    AppServiceServer& operator=(const AppServiceServer&) = delete;

    // False when the name is no plain name, there is no identity, or another
    // process serves it. A handler that throws costs that connection only.
    [[nodiscard]] bool Serve(std::string serviceName, ConnectionHandler onConnection);
    // Stops every listener and waits for the serving threads (one that calls
    // this from its own handler is left to end by itself).
    void Stop();

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<AppServiceListener>> listeners_;
    std::vector<std::thread> threads_;
};

} // namespace Platform
