/*
 * Lets processes under one state root find each other's windows and post messages to them. The
 * owner writes a record file for each window of an exported class, keeps it held, and runs one
 * receiver thread that passes arriving posts to the local queue. The finder scans those files,
 * gives a match a local proxy handle, and turns that handle back into process and window when
 * posting. One non-recursive mutex guards the state of both sides, so a function that takes it
 * must be called with it released.
 */
#include "Platform/desktop/SharedWindows.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/HeldFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace Platform {

namespace {

constexpr std::uintptr_t FirstProxy = 0x7E000000;

// The datagram as sent, so both processes must agree on its layout. The fields add up to 8+4+4+8+8
// = 32 bytes, with reserved filling what would be an alignment gap.
struct PostRecord {
    std::uint64_t hwnd;
    std::uint32_t message;
    std::uint32_t reserved;
    std::uint64_t wParam;
    std::int64_t lParam;
};

// A window as its owner numbers it. Two processes may use the same hwnd value, so only the pair
// identifies a window.
struct Foreign {
    std::uint32_t pid = 0;
    std::uint64_t hwnd = 0;
    bool operator<(const Foreign& other) const { return std::tie(pid, hwnd) < std::tie(other.pid, other.hwnd); }
};

struct SharedState {
    std::mutex mutex;
    std::set<std::string> exported; // lower-cased class names
    // Each published window's record, held while it is published: only a live owner holds it.
    std::map<HWND, HeldFile> published;
    // These two maps are inverses, foreign window to proxy handle and back, and have to change
    // together.
    std::map<Foreign, std::uintptr_t> proxies;
    std::map<std::uintptr_t, Foreign> foreign;
    // Not set back by the process reset, so a handle given out before a reset never names another
    // window after it.
    std::uintptr_t nextProxy = FirstProxy;
    int socket = -1;
    std::filesystem::path socketPath;
    std::thread receiver;

    ~SharedState() { StopReceiver(); }

    // Must run without the mutex, because the receiver locks it to check a record and a join under
    // the lock could wait forever. Shutdown wakes the blocked recv, which ends the thread. Closing
    // comes after the join, or the descriptor number could be reused while the thread still reads
    // from it.
    void StopReceiver()
    {
        if (socket >= 0) {
            ::shutdown(socket, SHUT_RDWR);
        }
        if (receiver.joinable()) {
            receiver.join();
        }
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
            std::error_code ignored;
            std::filesystem::remove(socketPath, ignored);
        }
    }
};

SharedState& State()
{
    static SharedState state;
    // The reset forgets exports, published windows and proxies but leaves the socket and its
    // thread running; the next publish finds socket set and goes on using them.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.exported.clear();
        state.published.clear();
        state.proxies.clear();
        state.foreign.clear();
    }), true);
    (void)registered;
    return state;
}

std::filesystem::path SharedFolder() { return StateRoot() / "desktop" / "shared"; }
std::filesystem::path PostsFolder() { return StateRoot() / "desktop" / "posts"; }

// Decimal process id, then hex handle: 1234 and 0x10002 give "1234-10002.window". FindSharedWindow
// parses this form, so change both together.
std::string RecordName(std::uint32_t pid, std::uint64_t hwnd)
{
    std::ostringstream name;
    name << pid << "-" << std::hex << hwnd << ".window";
    return name.str();
}

bool Travels(UINT message)
{
    return message == WM_NULL || message == WM_CLOSE || message == WM_QUIT || message == WM_COMMAND ||
           message >= 0xC000;
}

// False when the path and its closing null do not fit in sun_path. The memset supplies that null,
// since memcpy copies only the characters.
bool SocketAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

// Bound once, when the process publishes its first window.
void StartReceiverLocked(SharedState& state)
{
    // The caller holds state.mutex. A failure further down leaves socket at -1, so the next window
    // published tries again.
    if (state.socket >= 0) {
        return;
    }
    // A missing folder fails the bind below, which says so.
    static_cast<void>(CreateDirectoryChain(PostsFolder()));
    ::chmod(PostsFolder().c_str(), 0700);
    state.socketPath = PostsFolder() / (std::to_string(::getpid()) + ".sock");
    sockaddr_un address;
    if (!SocketAddress(state.socketPath, address)) {
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    std::error_code ignored;
    // A socket file left behind under the same process id would make bind fail.
    std::filesystem::remove(state.socketPath, ignored);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    ::chmod(state.socketPath.c_str(), 0600);
    state.socket = fd;
    state.receiver = std::thread([fd] {
        for (;;) {
            PostRecord record{};
            const ssize_t got = ::recv(fd, &record, sizeof record, 0);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            // Each recv takes one whole datagram, so dropping a short one does not misalign the
            // next.
            if (got != static_cast<ssize_t>(sizeof record) || !Travels(record.message)) {
                continue;
            }
            const HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.hwnd));
            bool known = false;
            {
                auto& state = State();
                std::lock_guard lock(state.mutex);
                // Only published handles are accepted, whatever number the sender gives. The lock
                // ends with this block, so PostMessage runs without it.
                known = state.published.count(target) != 0;
            }
            if (known) {
                // The window may have gone since the record was sent; the sender asked for no answer.
                static_cast<void>(PostMessage(target, record.message, static_cast<WPARAM>(record.wParam),
                                              static_cast<LPARAM>(record.lParam)));
            }
        }
    });
}

} // namespace

void ExportWindowClass(std::string_view className)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.exported.insert(ToLowerAscii(className));
}

bool IsExportedWindowClass(std::string_view className)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.exported.count(ToLowerAscii(className)) != 0;
}

// Does nothing unless the class was exported first. The receiver is started before the record is
// written, so a finder does not see the window ahead of its socket.
void PublishWindow(HWND hwnd, std::string_view className, std::string_view title)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.exported.count(ToLowerAscii(className)) == 0) {
        return;
    }
    StartReceiverLocked(state);
    // A missing folder fails the record's write below, which says so.
    static_cast<void>(CreateDirectoryChain(SharedFolder()));
    const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    const std::string record = std::string(className) + "\n" + std::string(title) + "\n";
    if (auto held = HeldFile::Write(SharedFolder() / RecordName(static_cast<std::uint32_t>(::getpid()), handle), record)) {
        state.published.insert_or_assign(hwnd, std::move(*held));
    }
}

void UnpublishWindow(HWND hwnd)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.published.find(hwnd);
    if (found == state.published.end()) {
        return;
    }
    const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    std::error_code ignored;
    std::filesystem::remove(SharedFolder() / RecordName(static_cast<std::uint32_t>(::getpid()), handle), ignored);
    state.published.erase(found);
}

// A missing name matches anything. The first match in directory order wins, and that order is
// unspecified.
HWND FindSharedWindow(std::optional<std::string_view> className, std::optional<std::string_view> windowName)
{
    std::error_code error;
    std::filesystem::directory_iterator it(SharedFolder(), error);
    if (error) {
        return nullptr;
    }
    const auto self = static_cast<std::uint32_t>(::getpid());
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        unsigned pid = 0;
        unsigned long long handle = 0;
        if (std::sscanf(name.c_str(), "%u-%llx.window", &pid, &handle) != 2 || pid == self ||
            !IsFileHeld(entry.path())) {
            continue;
        }
        const auto text = ReadWholeFile(entry.path());
        if (!text) {
            continue;
        }
        // With class "Foo" and title "Bar", the line breaks are at 3 and 7: the class is 3
        // characters from 0, the title 7-3-1 = 3 from 4.
        const std::size_t first = text->find('\n');
        const std::size_t second = first == std::string::npos ? std::string::npos : text->find('\n', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string cls = text->substr(0, first);
        const std::string title = text->substr(first + 1, second - first - 1);
        if ((className && !EqualsIgnoreCase(cls, *className)) || (windowName && !EqualsIgnoreCase(title, *windowName))) {
            continue;
        }
        auto& state = State();
        std::lock_guard lock(state.mutex);
        const Foreign key{pid, handle};
        // A window found before keeps its proxy, so repeated searches return the same handle.
        auto found = state.proxies.find(key);
        if (found == state.proxies.end()) {
            found = state.proxies.emplace(key, state.nextProxy++).first;
            state.foreign[found->second] = key;
        }
        return reinterpret_cast<HWND>(found->second);
    }
    return nullptr;
}

bool IsSharedWindowHandle(HWND hwnd)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.foreign.count(reinterpret_cast<std::uintptr_t>(hwnd)) != 0;
}

// The lock covers only the lookup, not the file check. A dead window's proxy stays in the maps and
// still counts as a shared handle.
bool IsSharedWindowAlive(HWND hwnd)
{
    Foreign key;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        const auto found = state.foreign.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (found == state.foreign.end()) {
            return false;
        }
        key = found->second;
    }
    return IsFileHeld(SharedFolder() / RecordName(key.pid, key.hwnd));
}

DWORD SharedWindowProcess(HWND hwnd)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.foreign.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return found == state.foreign.end() ? 0 : found->second.pid;
}

// Success means the datagram was handed to the owner's socket, not that the window got it; the
// receiver may still drop it. The liveness check locks the mutex itself, so it comes before the
// lock here.
DWORD PostToSharedWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Travels(message)) {
        return ERROR_ACCESS_DENIED;
    }
    if (!IsSharedWindowAlive(hwnd)) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    Foreign key;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        key = state.foreign[reinterpret_cast<std::uintptr_t>(hwnd)];
    }
    sockaddr_un address;
    if (!SocketAddress(PostsFolder() / (std::to_string(key.pid) + ".sock"), address)) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    const PostRecord record{key.hwnd, message, 0, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
    const ssize_t sent = ::sendto(fd, &record, sizeof record, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof record) ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE;
}

} // namespace Platform
