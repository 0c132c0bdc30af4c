// A browser tab for the page host's tests: it opens a page's event stream on
// a thread of its own and keeps what arrives.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Platform::Testing {

class Tab {
public:
    Tab(const HtmlHost& host, const std::string& page) : client_("127.0.0.1", host.Port())
    {
        const std::string path = "/events?page=" + page + "&token=" + host.Token();
        thread_ = std::thread([this, path] {
            client_.Get(path, [this](const char* data, std::size_t size) {
                std::lock_guard lock(mutex_);
                received_.append(data, size);
                changed_.notify_all();
                return true;
            });
        });
    }
    ~Tab() { Close(); }

    // Waits for `text` on the stream (bounded: a host that never sends fails the test).
    bool WaitFor(const std::string& text)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return received_.find(text) != std::string::npos; });
    }
    std::uint64_t Id()
    {
        if (!WaitFor("\n\n")) {
            return 0;
        }
        std::lock_guard lock(mutex_);
        const std::size_t start = received_.find("data: ") + 6;
        return nlohmann::json::parse(received_.substr(start, received_.find("\n\n") - start))["page"];
    }
    std::string Received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    void Close()
    {
        client_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    httplib::Client client_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string received_;
};

} // namespace Platform::Testing
