/*
 * Serves driver commands on a background thread that takes one connection after another. Bytes go
 * through a LineReader to RunPick and, when that declines the line, to RunLine; the answer goes
 * back on the same connection. Stop writes to a pipe that both the accept loop and Serve poll
 * beside their own descriptor, so either wait ends. State has no lock, so Start and Stop must not
 * run at the same time.
 */
#include "Platform/desktop/DriverSocket.h"

#include "Platform/core/StateRoot.h"
#include "Platform/desktop/FileDialogs.h"
#include "Platform/files/FileSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace Platform::DesktopDriver {

namespace {

bool SameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, not the peer's messages; a failed query counts as
    // another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Waits for `fd` to be readable; false once `stop` is readable (or on an error).
bool WaitReadable(int fd, int stop)
{
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {stop, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The stop pipe is tested first, so a stop wins over pending input.
        if (ready < 0 || fds[1].revents != 0) {
            return false;
        }
        // Tests for any event, not just POLLIN: a hang-up also returns true, and the following
        // recv then reports the end.
        if (fds[0].revents != 0) {
            return true;
        }
    }
}

bool SendAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        // A send may take only part of the text, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error here instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// "pick <path>": the next file dialog chooses the path (spaces and all).
std::optional<std::string> RunPick(const LineReader::Line& line)
{
    constexpr std::string_view Verb = "pick ";
    // No value means "not a pick", and the line goes on to RunLine, which also words the refusal
    // of a line that is too long.
    if (line.tooLong || !line.text.starts_with(Verb)) {
        return std::nullopt;
    }
    const std::string path = line.text.substr(Verb.size());
    if (path.empty()) {
        return "error no path";
    }
    ScriptFileDialogAnswer(path);
    return "ok pick";
}

void Serve(int connection, int stop, const PictureWriter& pictures)
{
    // Lives as long as the connection, so a command split over two reads is joined; an unfinished
    // last line is dropped at the close.
    LineReader reader;
    std::array<char, 512> buffer{};
    while (WaitReadable(connection, stop)) {
        const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        std::vector<LineReader::Line> lines;
        reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), lines);
        for (const auto& line : lines) {
            const auto picked = RunPick(line);
            if (!SendAll(connection, (picked ? *picked : RunLine(line, pictures)) + "\n")) {
                return;
            }
        }
    }
}

} // namespace

struct DriverSocket::State {
    int listener = -1;
    std::array<int, 2> stop{-1, -1}; // a pipe whose write end wakes the thread
    std::filesystem::path path;
    std::thread thread;
};

std::filesystem::path SocketPath() { return StateRoot() / "desktop" / "driver.sock"; }

DriverSocket::DriverSocket() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to destroy it.
DriverSocket::~DriverSocket() { Stop(); }

bool DriverSocket::Start(PictureWriter pictures)
{
    // A running server stays as it is: the call succeeds, but the new `pictures` is not used.
    if (state_->thread.joinable()) {
        return true;
    }
    State& s = *state_;
    s.path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = s.path.string();
    // `>=` leaves room for the terminator, which the zeroed address supplies: with Linux's
    // 108-byte sun_path, 107 characters still fit.
    if (text.size() >= sizeof address.sun_path || !CreateDirectoryChain(s.path.parent_path())) {
        return false;
    }
    // Only the user reaches the socket, before it exists.
    ::chmod(s.path.parent_path().c_str(), 0700);
    std::memcpy(address.sun_path, text.c_str(), text.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // bind refuses a path that already exists, so an old file has to go first.
    std::error_code ignored;
    std::filesystem::remove(s.path, ignored); // left by a run that ended without stopping
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::pipe2(s.stop.data(), O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(s.path.c_str(), 0600);
    s.listener = fd;
    // The thread gets its own copies of the descriptors and the writer and does not touch State.
    s.thread = std::thread([fd, stop = s.stop[0], pictures = std::move(pictures)] {
        while (WaitReadable(fd, stop)) {
            const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            // A bad peer costs its own connection, never the process.
            try {
                if (SameUser(connection)) {
                    Serve(connection, stop, pictures);
                }
            } catch (...) {
            }
            ::close(connection);
        }
    });
    return true;
}

void DriverSocket::Stop()
{
    State& s = *state_;
    // Makes a second Stop, or the destructor after one, do nothing.
    if (!s.thread.joinable()) {
        return;
    }
    const char wake = 1;
    (void)!::write(s.stop[1], &wake, 1);
    // The join comes before the closes, because the thread still polls these descriptors. A
    // command in progress is finished first.
    s.thread.join();
    ::close(s.listener);
    ::close(s.stop[0]);
    ::close(s.stop[1]);
    s.listener = -1;
    s.stop = {-1, -1};
    std::error_code ignored;
    std::filesystem::remove(s.path, ignored);
}

} // namespace Platform::DesktopDriver
