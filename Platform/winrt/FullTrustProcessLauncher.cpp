/*
 * Starts the desktop program named in the package's manifest as a child process and keeps track of
 * it until it exits. A launch reads and checks the manifest, spawns the child with its output sent
 * to a log, and hands the pid to a detached thread that waits for it. The set of running children
 * and the record of launches are shared by launchers, waiting threads, the process reset and the
 * test helpers, all under one mutex. Failures in reading or spawning reach the caller through the
 * returned task.
 */
#include "Platform/winrt/FullTrustProcessLauncher.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/CustomCapability.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace Platform::WinRT {
namespace {

using Testing::FullTrustLaunch;

struct Children {
    std::mutex mutex;
    std::condition_variable exited;
    // Pids spawned but not yet waited for; each is inserted by the launch and erased by its own
    // reaper thread.
    std::set<pid_t> running;
    // One record per attempt, failed ones included; a failed one has started false and may lack
    // the executable if the manifest could not be read.
    std::vector<FullTrustLaunch> launches;
};

// Shared with the reapers, which may outlive a reset.
std::shared_ptr<Children>& TheChildren()
{
    static auto children = std::make_shared<Children>();
    // A static initializer, so the reset handler is registered once, on the first call.
    static const bool registered = (RegisterProcessReset([] {
                                        // A test's desktop component must not outlive the test.
                                        std::set<pid_t> left;
                                        {
                                            // Copies the pids under the lock and signals them
                                            // after releasing it. The running set is not cleared
                                            // here: the reapers still erase each pid once the
                                            // child has really ended.
                                            std::lock_guard lock(children->mutex);
                                            left = children->running;
                                            children->launches.clear();
                                        }
                                        for (const pid_t pid : left) {
                                            ::kill(pid, SIGTERM);
                                        }
                                    }),
                                    true);
    (void)registered;
    return children;
}

[[noreturn]] void Fail(HRESULT code, const std::string& what)
{
    throw HResultError(code, "full-trust launch: " + what);
}

struct FullTrustEntry {
    std::string executable;
    std::vector<std::string> arguments;
};

// Separates absence from damage: no package, manifest or entry gives ERROR_FILE_NOT_FOUND, while
// unreadable JSON or wrong types give E_INVALIDARG.
FullTrustEntry ReadManifest()
{
    if (!PackageIdentity::HasIdentity()) {
        Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "the process has no package");
    }
    const auto text = ReadWholeFile(PackageManifestPath());
    if (!text) {
        Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "the package has no manifest");
    }
    const auto manifest = ParseJsonOrDiscarded<nlohmann::json>(*text);
    if (!manifest.is_object()) {
        Fail(E_INVALIDARG, "the package's manifest is damaged");
    }
    const nlohmann::json* entry = JsonMember(manifest, "fullTrustProcess");
    if (!entry) {
        Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "the manifest names no full-trust process");
    }
    FullTrustEntry result;
    try {
        if (!entry->is_object()) {
            // Thrown to share the handler below with the errors of the member readers.
            throw JsonDamage("fullTrustProcess");
        }
        result.executable = ReadJsonMember<std::string>(*entry, "executable");
        // Arguments are optional; without them the child gets only its own path as argv[0].
        if (JsonMember(*entry, "arguments")) {
            for (const auto& argument : ReadJsonArray(*entry, "arguments")) {
                result.arguments.push_back(ReadJson<std::string>(argument, "an argument"));
            }
        }
    } catch (const JsonDamage&) {
        Fail(E_INVALIDARG, "the manifest's full-trust entry is damaged");
    }
    return result;
}

// This process's environment without the capability knob.
std::vector<std::string> ChildEnvironment()
{
    // The "=" is part of the prefix, so a variable whose name merely begins with the knob's name
    // is kept.
    const std::string knob = std::string(CustomCapabilityVariable) + "=";
    std::vector<std::string> variables;
    for (char** variable = environ; variable && *variable; ++variable) {
        // Names are read without regard to case, so they are dropped so too.
        if (::strncasecmp(*variable, knob.c_str(), knob.size()) != 0) {
            variables.emplace_back(*variable);
        }
    }
    return variables;
}

pid_t Spawn(const FullTrustEntry& entry)
{
    const std::filesystem::path logFolder = StateRoot() / "log";
    (void)CreateDirectoryChain(logFolder);
    // Named after the file alone: /opt/tool/helper logs to helper.log, and later runs append to
    // it.
    const std::string log = (logFolder / (std::filesystem::path(entry.executable).filename().string() + ".log")).string();
    const std::string root = StateRoot().string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order added. Standard output must be opened before it
    // is duplicated to standard error, so that both go to the log; the change of folder comes
    // last, after the log's path has been opened.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());

    std::vector<std::string> arguments{entry.executable};
    arguments.insert(arguments.end(), entry.arguments.begin(), entry.arguments.end());
    // These pointers refer into the strings of the vectors beside them, so those vectors must stay
    // alive and unchanged until posix_spawn returns. Both arrays must end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    // Returns the error number itself instead of setting errno, and the path is used as given,
    // with no search of PATH.
    const int error = posix_spawn(&pid, entry.executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(error)), std::string("cannot start ") + entry.executable + ": " +
                                                                 std::strerror(error));
    }
    return pid;
}

void Reap(std::shared_ptr<Children> children, pid_t pid)
{
    // The thread holds its own shared pointer, so the state outlives whatever started it. Waiting
    // here also keeps an ended child from staying behind as a zombie.
    std::thread([children, pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends; only then is it repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        {
            std::lock_guard lock(children->mutex);
            children->running.erase(pid);
        }
        children->exited.notify_all();
    }).detach();
}

} // namespace

// The family name must pass PlainStateName before it becomes part of the path; otherwise this
// throws E_INVALIDARG.
std::filesystem::path PackageManifestPath()
{
    const auto family = PlainStateName(PackageIdentity::FamilyName());
    if (!family) {
        Fail(E_INVALIDARG, "the package family name is no folder name");
    }
    return StateRoot() / "winrt" / "packages" / *family / "AppxManifest.json";
}

Task<void> FullTrustProcessLauncher::LaunchFullTrustProcessForCurrentAppAsync()
{
    // Fetched before anything is spawned, so the reset handler is already registered when the
    // first child exists.
    const auto children = TheChildren();
    FullTrustLaunch record;
    try {
        const FullTrustEntry entry = ReadManifest();
        record.executable = entry.executable;
        record.arguments = entry.arguments;
        if (!std::filesystem::path(entry.executable).is_absolute()) {
            Fail(E_INVALIDARG, "the full-trust executable is no absolute path");
        }
        // Held while spawning, so a reset cannot miss a child that is being made.
        std::lock_guard lock(children->mutex);
        const pid_t pid = Spawn(entry);
        children->running.insert(pid);
        // Set once the child exists, so that a later exception, such as one from starting the
        // reaper thread, does not make the handler below record a failed launch.
        record.started = true;
        children->launches.push_back(record);
        Reap(children, pid);
    } catch (...) {
        if (!record.started) {
            // Locking again cannot deadlock: the guard inside the try block was released as the
            // exception left it.
            std::lock_guard lock(children->mutex);
            children->launches.push_back(record);
        }
        return Task<void>::FromException(std::current_exception());
    }
    return Task<void>::FromResult();
}

namespace Testing {

std::vector<FullTrustLaunch> FullTrustLaunches()
{
    const auto children = TheChildren();
    std::lock_guard lock(children->mutex);
    return children->launches;
}

void WriteFullTrustManifest(const std::filesystem::path& executable, const std::vector<std::string>& arguments)
{
    const auto path = PackageManifestPath();
    nlohmann::json entry{{"executable", executable.string()}, {"arguments", arguments}};
    if (!CreateDirectoryChain(path.parent_path()) ||
        !WriteFileAtomic(path, nlohmann::json{{"fullTrustProcess", entry}}.dump(2))) {
        throw std::runtime_error("cannot write the package manifest");
    }
}

// Waits until no child is left running, woken by the reapers' notifications; with none started the
// condition already holds.
bool WaitForFullTrustExits(Milliseconds timeout)
{
    const auto children = TheChildren();
    std::unique_lock lock(children->mutex);
    return GetClock().WaitFor(lock, children->exited, timeout, [&] { return children->running.empty(); });
}

} // namespace Testing

} // namespace Platform::WinRT
