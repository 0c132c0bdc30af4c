// FullTrustProcessLauncher: starts the package's full-trust desktop component
// for the current application. The package's manifest names it; here the
// manifest is <root>/winrt/packages/<family>/AppxManifest.json:
//   {"fullTrustProcess": {"executable": "/abs/path", "arguments": ["..."]}}
// (make run and the tests write it). The executable must be an absolute path:
// nothing is looked up along PATH. The process starts in the state root with
// this process's environment, less the custom-capability knob (a full-trust
// process is not the package's sandboxed process), its output appended to
// <root>/log/<executable name>.log, and is reaped when it ends.
//
// The task fails with HResultError: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
// without identity, manifest or full-trust entry; E_INVALIDARG for a damaged
// manifest or a relative executable; HRESULT_FROM_WIN32(errno) when the start
// fails. Every start is recorded for tests, failed or not.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Platform::WinRT {

class FullTrustProcessLauncher {
public:
    static Task<void> LaunchFullTrustProcessForCurrentAppAsync();
};

// Where the package's manifest lies for the current family.
std::filesystem::path PackageManifestPath();

namespace Testing {

struct FullTrustLaunch {
    std::string executable;             // empty when the manifest named none
    std::vector<std::string> arguments;
    bool started = false;
};

// Every launch asked in this process, in order.
std::vector<FullTrustLaunch> FullTrustLaunches();
// Writes the manifest naming `executable` for the current family.
void WriteFullTrustManifest(const std::filesystem::path& executable, const std::vector<std::string>& arguments = {});
// Waits on the process clock until every started process has ended.
[[nodiscard]] bool WaitForFullTrustExits(Milliseconds timeout);

} // namespace Testing

} // namespace Platform::WinRT
