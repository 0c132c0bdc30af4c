#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/StateRoot.h"
#include "Platform/shm/NamedMutex.h"

#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace Platform {

namespace {

// Which desktop.json a snapshot came from: every write replaces the file, so
// another process's change shows as another file.
struct FileIdentity {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0) {
        return {};
    }
    return {true, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::mutex g_snapshotMutex; // guards the three below
std::shared_ptr<const VirtualDesktop> g_desktop;
std::filesystem::path g_desktopRoot;
FileIdentity g_desktopFile;

std::mutex g_updateMutex;   // one change at a time, so no change is lost
constexpr const char* kFileLockName = "norvik-desktop.json";

const bool g_desktopReset = (RegisterProcessReset([] { ResetCurrentDesktop(); }), true);

std::shared_ptr<const VirtualDesktop> ReadDesktop(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return std::make_shared<const VirtualDesktop>();
    }
    std::string error;
    if (auto desktop = VirtualDesktop::Load(file, &error)) {
        return std::make_shared<const VirtualDesktop>(std::move(*desktop));
    }
    OutputDebugText("desktop: " + error + "; serving an empty desktop");
    return std::make_shared<const VirtualDesktop>();
}

} // namespace

std::filesystem::path DesktopFilePath() { return StateRoot() / "desktop.json"; }

std::shared_ptr<const VirtualDesktop> CurrentDesktop()
{
    const std::filesystem::path root = StateRoot();
    const std::filesystem::path file = root / "desktop.json";
    std::lock_guard lock(g_snapshotMutex);
    if (!g_desktop || g_desktopRoot != root) {
        g_desktopFile = IdentityOf(file);
        g_desktop = ReadDesktop(file);
        g_desktopRoot = root;
        return g_desktop;
    }
    // Another process of the root moved a window: its file replaced ours.
    if (const FileIdentity now = IdentityOf(file); now.exists && now != g_desktopFile) {
        std::string error;
        if (auto desktop = VirtualDesktop::Load(file, &error)) {
            g_desktop = std::make_shared<const VirtualDesktop>(std::move(*desktop));
        }
        g_desktopFile = now;
    }
    return g_desktop;
}

bool SetCurrentDesktop(VirtualDesktop desktop)
{
    const std::filesystem::path root = StateRoot();
    auto snapshot = std::make_shared<const VirtualDesktop>(std::move(desktop));
    const bool saved = snapshot->Save(root / "desktop.json");
    {
        std::lock_guard lock(g_snapshotMutex);
        g_desktop = snapshot;
        g_desktopRoot = root;
        g_desktopFile = IdentityOf(root / "desktop.json");
    }
    if (!saved) {
        OutputDebugText("desktop: cannot write " + (root / "desktop.json").string());
    }
    return saved;
}

bool UpdateCurrentDesktop(const std::function<void(VirtualDesktop&)>& change)
{
    std::lock_guard update(g_updateMutex);
    // Several processes move windows: each change starts from the file as the
    // last of them left it, under a lock of the root, so none is lost.
    const auto lock = NamedMutex::Create(kFileLockName);
    const DWORD taken = lock ? lock->Wait(INFINITE) : WAIT_FAILED;
    VirtualDesktop copy;
    std::string error;
    if (auto latest = VirtualDesktop::Load(DesktopFilePath(), &error)) {
        copy = std::move(*latest);
    } else {
        copy = *CurrentDesktop();
    }
    change(copy);
    const bool saved = SetCurrentDesktop(std::move(copy));
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
        lock->Release();
    }
    return saved;
}

void ResetCurrentDesktop()
{
    std::lock_guard lock(g_snapshotMutex);
    g_desktop.reset();
    g_desktopRoot.clear();
    g_desktopFile = {};
}

} // namespace Platform
