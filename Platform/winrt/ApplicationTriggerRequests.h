// Application-trigger requests between processes. The application's process
// has no task host: a request it makes is queued as one file in
// <root>/winrt/background/<family>/triggers/, and the background process,
// which hosts the task classes, takes the queue when it starts and each time a
// request arrives while it runs. A file is taken by renaming it first, so one
// request starts its tasks once however many hosts look.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Background::Detail {

// False when the request could not be written.
[[nodiscard]] bool QueueApplicationTriggerRequest(const std::string& triggerId);
// Every queued request's trigger id, oldest first; the queue is then empty.
// A damaged request file is dropped.
std::vector<std::string> TakeApplicationTriggerRequests();

// Calls `onRequests` (on a thread of its own) once when started and again
// whenever a request file arrives, until stopped or destroyed.
class ApplicationTriggerRequestWatcher {
public:
    explicit ApplicationTriggerRequestWatcher(std::function<void()> onRequests);
    ~ApplicationTriggerRequestWatcher();
    ApplicationTriggerRequestWatcher(const ApplicationTriggerRequestWatcher&) = delete;
    ApplicationTriggerRequestWatcher& operator=(const ApplicationTriggerRequestWatcher&) = delete;

    // False when the queue's folder cannot be made or watched.
    [[nodiscard]] bool Start();
    void Stop();

private:
    struct Impl;
    // Shared with the thread, which a stop from its own callback leaves to end alone.
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform::Background::Detail
