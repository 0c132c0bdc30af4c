/*
 * Runs one thread per served name, which accepts a connection, calls the handler and then accepts
 * the next, so a slow handler delays later callers of that service. Stop takes the listeners and
 * threads out under the lock, then stops the listeners first, because that is what ends a thread
 * blocked in Accept.
 */
#include "Platform/winrt/AppServiceServer.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeConnection.h"
#include "Platform/winrt/AppServiceConnection.h"

namespace Platform {

AppServiceServer::~AppServiceServer() { Stop(); }

bool AppServiceServer::Serve(std::string serviceName, ConnectionHandler onConnection)
{
    auto listener = AppServiceListener::Create(serviceName);
    if (!listener) {
        return false;
    }
    std::shared_ptr<AppServiceListener> shared(std::move(listener));
    std::lock_guard lock(mutex_);
    listeners_.push_back(shared);
    threads_.emplace_back([shared, serviceName = std::move(serviceName), onConnection = std::move(onConnection)] {
        for (;;) {
            // A caller that breaks its connection costs that connection, never the service.
            try {
                auto connection = shared->Accept(kPipeWaitForever);
                if (!connection) {
                    // Only this error ends the loop; after another failed Accept the service goes
                    // on to the next caller.
                    if (GetLastError() == ERROR_OPERATION_ABORTED) {
                        return;
                    }
                    continue;
                }
                if (!onConnection(connection)) {
                    return;
                }
            } catch (...) {
                LogCaughtException("App service ", serviceName, ": serving a connection");
            }
        }
    });
    return true;
}

void AppServiceServer::Stop()
{
    std::vector<std::shared_ptr<AppServiceListener>> listeners;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        listeners.swap(listeners_);
        threads.swap(threads_);
    }
    for (const auto& listener : listeners) {
        listener->Stop();
    }
    for (auto& thread : threads) {
        // A thread cannot join itself. Detaching works because the thread's lambda owns its
        // listener, name and handler and does not refer to the server.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

} // namespace Platform
