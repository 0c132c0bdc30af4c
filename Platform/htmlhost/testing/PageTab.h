// A browser tab for the page host's tests: it opens an event stream (a
// page's own, or the host's shared one) on a thread of its own and keeps
// what the stream sends after its header.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Platform::Testing {

class Tab {
public:
    struct Shared {};

    // The stream of a page named `page`.
    Tab(const HtmlHost& host, const std::string& page);
    // The same of a host in another process, at `port` with its `token`.
    Tab(int port, const std::string& token, const std::string& page);
    // The host's shared stream.
    Tab(const HtmlHost& host, Shared);
    ~Tab();
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;

    // Waits for `text` on the stream (bounded: a host that never sends fails the test).
    bool WaitFor(const std::string& text);
    // Waits until `done` holds for what came so far (bounded).
    bool WaitUntil(const std::function<bool(const std::string& received)>& done);
    // The id the stream gave first; 0 when none came.
    std::uint64_t Id();
    std::string Received();
    // Whether the host ended the stream (bounded wait).
    bool WaitForEnd();
    // Goes, as a closed tab does.
    void Close();

private:
    void Open(int port, const std::string& target);

    int socket_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string received_;
    bool ended_ = false;
};

} // namespace Platform::Testing
