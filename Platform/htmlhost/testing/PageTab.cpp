/*
 * Reads one event stream over a raw socket. Open connects, sends the GET and starts a reader
 * thread that collects what follows the blank line of the head, while the waiting methods sleep on
 * changed_ until their condition holds or WaitLimit passes. The test's thread and the reader share
 * received_ and ended_ under mutex_.
 */
#include "Platform/htmlhost/testing/PageTab.h"

#include "Platform/htmlhost/testing/HttpClient.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <unistd.h>

namespace Platform::Testing {

namespace {

// A stream is quiet for long stretches: its reads wait as long as a test may.
constexpr int StreamReadSeconds = 60;
constexpr auto WaitLimit = std::chrono::seconds(10);

} // namespace

Tab::Tab(const HtmlHost& host, const std::string& page) : Tab(host.Port(), host.Token(), page) {}

Tab::Tab(int port, const std::string& token, const std::string& page)
{
    Open(port, "/events?page=" + page + "&token=" + token);
}

Tab::Tab(const HtmlHost& host, Shared) { Open(host.Port(), "/events?token=" + host.Token()); }

Tab::~Tab() { Close(); }

void Tab::Open(int port, const std::string& target)
{
    socket_ = ConnectToHost(port, StreamReadSeconds);
    if (socket_ < 0 ||
        !SendAll(socket_, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n")) {
        // With no connection there is no reader thread, so the end is noted here and WaitForEnd
        // returns true at once.
        std::lock_guard lock(mutex_);
        ended_ = true;
        return;
    }
    thread_ = std::thread([this] {
        std::string head;
        bool inBody = false;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            std::lock_guard lock(mutex_);
            if (inBody) {
                received_.append(chunk, static_cast<std::size_t>(got));
            } else {
                head.append(chunk, static_cast<std::size_t>(got));
                // The whole head is searched each time, because the blank line may be split
                // between two chunks.
                if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
                    inBody = true;
                    received_ = head.substr(end + 4);
                }
            }
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    });
}

bool Tab::WaitFor(const std::string& text)
{
    return WaitUntil([&](const std::string& received) { return received.find(text) != std::string::npos; });
}

bool Tab::WaitUntil(const std::function<bool(const std::string& received)>& done)
{
    std::unique_lock lock(mutex_);
    // `done` runs with mutex_ held, so it must not call Received or another waiting method of this
    // tab.
    return changed_.wait_for(lock, WaitLimit, [&] { return done(received_); });
}

std::uint64_t Tab::Id()
{
    if (!WaitFor("\n\n")) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    const std::size_t start = received_.find("data: ");
    if (start == std::string::npos) {
        return 0;
    }
    // Parsing without exceptions turns broken JSON into a value that is no object, which gives 0
    // below.
    const auto event = nlohmann::json::parse(received_.substr(start + 6, received_.find("\n\n") - start - 6), nullptr,
                                             false);
    return event.is_object() && event.contains("page") ? event["page"].get<std::uint64_t>() : 0;
}

std::string Tab::Received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

bool Tab::WaitForEnd()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, WaitLimit, [&] { return ended_; });
}

void Tab::Close()
{
    // The shutdown wakes a blocked recv; without it the join could last until the read times out.
    // The descriptor is closed only after the join, so the reader never uses a reused number.
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

} // namespace Platform::Testing
