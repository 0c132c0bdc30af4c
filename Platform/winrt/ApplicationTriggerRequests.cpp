/*
 * Passes application-trigger ids between processes as small JSON files in a per-family folder.
 * Queueing writes a file whose name sorts by time; taking lists the folder, claims each file by
 * rename, reads its id and removes it. The watcher runs a callback on its own thread, first at
 * once and then after each wake by inotify, and a pipe ends that thread. The callback gets no ids,
 * so it has to take the queue itself.
 */
#include "Platform/winrt/ApplicationTriggerRequests.h"

#include "Platform/core/Clock.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Guid.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

namespace Platform::Background::Detail {

namespace {

constexpr std::string_view kRequestSuffix = ".json";
// A request larger than this is no request.
constexpr std::uintmax_t kRequestFileCap = 4096;

std::filesystem::path RequestFolder()
{
    const auto family = PlainStateName(PackageIdentity::FamilyName());
    if (!family) {
        throw std::runtime_error("application triggers: the package family name is no folder name");
    }
    return StateRoot() / "winrt" / "background" / *family / "triggers";
}

// The leading dot that taking puts on a name hides it here, so a claimed file is not listed again.
bool IsRequestName(const std::string& name)
{
    return !name.empty() && name.front() != '.' && name.size() > kRequestSuffix.size() &&
           name.compare(name.size() - kRequestSuffix.size(), kRequestSuffix.size(), kRequestSuffix) == 0;
}

std::optional<std::string> TriggerIdOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is asked first so that an oversized file is not read into memory; exactly 4096
    // bytes still passes.
    if (error || size > kRequestFileCap) {
        return std::nullopt;
    }
    const auto text = ReadWholeFile(file);
    if (!text) {
        return std::nullopt;
    }
    const auto json = ParseJsonOrDiscarded<nlohmann::json>(*text);
    if (!json.is_object()) {
        return std::nullopt;
    }
    return JsonMemberAs<std::string>(json, "triggerId");
}

} // namespace

bool QueueApplicationTriggerRequest(const std::string& triggerId)
{
    try {
        const auto folder = RequestFolder();
        if (!CreateDirectoryChain(folder)) {
            return false;
        }
        // Names sort by the time asked; the id keeps two requests of one moment apart.
        char stamp[32];
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            GetClock().UtcNow().time_since_epoch())
                            .count();
        // Zero padding makes text order equal number order: 1700000000000 becomes
        // 00000001700000000000.
        std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(ms));
        const std::string name = std::string(stamp) + "-" + FormatGuid(NewGuid()) + std::string(kRequestSuffix);
        return WriteFileAtomic(folder / name, nlohmann::json{{"triggerId", triggerId}}.dump());
    } catch (...) {
        LogCaughtException("Application trigger: queueing a request");
        return false;
    }
}

std::vector<std::string> TakeApplicationTriggerRequests()
{
    std::vector<std::string> ids;
    std::filesystem::path folder;
    try {
        folder = RequestFolder();
    } catch (...) {
        LogCaughtException("Application trigger: reading the requests");
        return ids;
    }
    std::vector<std::string> names;
    std::error_code error;
    // A folder that does not exist yet sets `error` and the loop runs zero times. Names are
    // collected before any rename, so the renames do not disturb the listing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsRequestName(name)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const auto taken = folder / ("." + name + ".taken");
        // Whoever renames it first runs it.
        if (::rename((folder / name).c_str(), taken.c_str()) != 0) {
            continue;
        }
        auto id = TriggerIdOf(taken);
        std::filesystem::remove(taken, error);
        if (id) {
            ids.push_back(std::move(*id));
        }
    }
    return ids;
}

// Owned by the watcher and by its running thread together; the descriptors close when the last of
// the two lets go.
struct ApplicationTriggerRequestWatcher::Impl {
    std::function<void()> onRequests;
    int inotify = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;

    ~Impl()
    {
        for (int fd : {inotify, stopPipe[0], stopPipe[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    void Loop()
    {
        for (;;) {
            try {
                // Runs before the first poll, which picks up requests queued before the watch
                // began. An exception is logged and the loop goes on.
                onRequests();
            } catch (...) {
                LogCaughtException("Application trigger: starting requested tasks");
            }
            pollfd fds[2] = {{inotify, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Checked before the events, so a stop wins over requests that arrived with it.
            if (fds[1].revents != 0) {
                return;
            }
            // The events only say that something came; the folder is read again.
            alignas(inotify_event) char buffer[4096];
            // The descriptor is non-blocking, so read fails once the events are used up. Draining
            // before the next pass means that a file arriving during that pass raises a new event.
            // Claiming a file is itself a move into the folder, so a pass that took something is
            // followed by one more.
            while (::read(inotify, buffer, sizeof buffer) > 0) {
            }
        }
    }
};

ApplicationTriggerRequestWatcher::ApplicationTriggerRequestWatcher(std::function<void()> onRequests)
    : impl_(std::make_shared<Impl>())
{
    impl_->onRequests = std::move(onRequests);
}

ApplicationTriggerRequestWatcher::~ApplicationTriggerRequestWatcher() { Stop(); }

bool ApplicationTriggerRequestWatcher::Start()
{
    if (impl_->thread.joinable()) {
        return true;
    }
    std::filesystem::path folder;
    try {
        folder = RequestFolder();
    } catch (...) {
        LogCaughtException("Application trigger: watching the requests");
        return false;
    }
    if (!CreateDirectoryChain(folder)) {
        return false;
    }
    impl_->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // IN_MOVED_TO reports a file renamed into the folder, IN_CLOSE_WRITE one written in place.
    if (impl_->inotify < 0 || ::pipe2(impl_->stopPipe, O_CLOEXEC) != 0 ||
        ::inotify_add_watch(impl_->inotify, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        return false;
    }
    // Watched before the first reading, so no request falls between the two.
    impl_->thread = std::thread([impl = impl_] { impl->Loop(); });
    return true;
}

void ApplicationTriggerRequestWatcher::Stop()
{
    if (!impl_->thread.joinable()) {
        return;
    }
    const char stop = 1;
    (void)!::write(impl_->stopPipe[1], &stop, 1);
    // A thread cannot join itself. When the callback stops the watcher, the loop is detached and
    // ends at its next poll, where the byte is waiting; its own share of Impl keeps the
    // descriptors open until then.
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        impl_->thread.detach();
    } else {
        impl_->thread.join();
    }
}

} // namespace Platform::Background::Detail
